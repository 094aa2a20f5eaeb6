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
    if (std::abs(frames - expected) <= tolerance)
        return;
    m_frameFigures.push_back({source, name + " " + std::to_string(frames) + " frames of " + std::to_string(expected),
        frames >= 0.9 * expected && frames <= expected + tolerance});
}

void Shortfalls::said(const std::string& sentence)
{
    m_said += sentence + "; ";
    m_behind.insert(sentence.substr(0, sentence.rfind(": ")));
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
    for (const FrameFigure& frames : m_frameFigures) {
        if (m_behind.contains(frames.source))
            ofSaid += frames.figure + "; ";
        else
            (starvedHere && frames.withinATenth ? fewer : unsaid) += frames.figure + "; ";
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
