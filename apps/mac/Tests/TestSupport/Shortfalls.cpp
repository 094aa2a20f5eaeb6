#include "Shortfalls.hpp"

#include <gtest/gtest.h>

#include <iostream>

namespace ostrel::testing {

void Shortfalls::note(bool held, const std::string& figure)
{
    if (!held)
        m_text += figure + "; ";
}

void Shortfalls::judge(const RunQueueFigures& load, const StarvedMachine& starved, const std::string& context) const
{
    std::cout << "[ load     ] " << context << ": " << load.text() << '\n';
    if (m_text.empty())
        return;
    if ((load.waitShare() > starved.waitShare && load.othersBusy > starved.othersBusy) || load.stolenShare > starved.stolen)
        GTEST_SKIP() << "the machine starved this process (" << load.text() << "); " << context << ": " << m_text;
    ADD_FAILURE() << "short of real time while the machine kept it (" << load.text() << "); " << context << ": " << m_text;
}

} // namespace ostrel::testing
