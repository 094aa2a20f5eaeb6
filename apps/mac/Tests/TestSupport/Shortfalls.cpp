/*
 * Collects a recording's shortfalls as text and numbers, and sorts them into excused and failing
 * ones only in judge(). The calls that record figures and those that record the studio's words may
 * therefore come in either order, as long as judge() runs last. The source label ties the two
 * together, so it must be spelled alike in all calls.
 */
#include "Shortfalls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace ostrel::testing {

void Shortfalls::note(bool held, const std::string& figure)
{
    if (!held)
        m_unsaid += figure + "; ";
}

void Shortfalls::note(const std::string& source, bool held, const std::string& figure)
{
    if (!held)
        m_sourceFigures.emplace_back(source, figure);
}

void Shortfalls::noteFrames(const std::string& source, const std::string& name, double frames, double expected, double tolerance)
{
    m_frameFigures.push_back({source, name, frames, expected, tolerance});
}

void Shortfalls::said(const std::string& sentence)
{
    m_said += sentence + "; ";
    // The label is what stands before the last ": ", so "Screen: backpressure" puts "Screen" in
    // the set; a sentence without ": " goes in whole.
    m_behind.insert(sentence.substr(0, sentence.rfind(": ")));
}

void Shortfalls::held(const std::string& source, double seconds, int framesPerSecond)
{
    m_said += source + ": held " + std::to_string(seconds) + " s; ";
    // 0.9 s at 30 frames a second counts back 27 frames and widens the tolerance by 1.5. The
    // source doesn't join m_behind, so its other figures can still fail the test.
    m_held[source] = {seconds * framesPerSecond, 0.05 * framesPerSecond};
}

void Shortfalls::judge(const RunQueueFigures& load, const StarvedMachine& starved, const std::string& context) const
{
    std::cout << "[ load     ] " << context << ": " << load.text() << '\n';
    const bool starvedHere = load.waitShare() > starved.waitShare || load.stolenShare > starved.stolen;
    std::string unsaid = m_unsaid;
    std::string ofSaid;
    std::string fewer;
    for (const auto& [source, figure] : m_sourceFigures)
        (m_behind.contains(source) ? ofSaid : unsaid) += figure + "; ";
    for (const FrameFigure& file : m_frameFigures) {
        const auto heldHere = m_held.find(file.source);
        const Held held = heldHere == m_held.end() ? Held {} : heldHere->second;
        const double frames = file.frames + held.frames;
        const double tolerance = file.tolerance + held.rounding;
        // With 270 frames of 300, a tolerance of 2 and those 27 held, 297 lies within 3.5 and
        // passes.
        if (std::abs(frames - file.expected) <= tolerance)
            continue;
        std::string figure = file.name + " " + std::to_string(file.frames) + " frames of " + std::to_string(file.expected);
        if (held.frames > 0)
            figure += " with " + std::to_string(held.frames) + " held";
        // Of 300 expected, 275 is excused on a starved machine but 265 is not; a surplus beyond
        // the tolerance isn't either.
        const bool withinATenth = frames >= 0.9 * file.expected && frames <= file.expected + tolerance;
        if (m_behind.contains(file.source))
            ofSaid += figure + "; ";
        else
            (starvedHere && withinATenth ? fewer : unsaid) += figure + "; ";
    }
    if (!fewer.empty())
        std::cout << "[ fewer    ] " << context << ": " << fewer << '\n';
    if (!m_said.empty())
        std::cout << "[ behind   ] " << context << ": the studio said " << m_said << "its files: " << ofSaid << '\n';
    if (!unsaid.empty())
        ADD_FAILURE() << "short of real time without a word (" << load.text() << "); " << context << ": " << unsaid;
    if (!m_said.empty() && !starvedHere)
        ADD_FAILURE() << "a file fell behind while the machine kept this process (" << load.text() << "); " << context
                      << ": " << m_said << ofSaid;
}

} // namespace ostrel::testing
