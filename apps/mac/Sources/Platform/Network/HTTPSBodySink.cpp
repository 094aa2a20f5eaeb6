/*
 * Lets a sink implement write() alone: the optional steps accept everything and the exchange goes
 * on.
 */
#include "Platform/Network/HTTPSBodySink.hpp"

namespace ostrel {

HTTPSBodySink::~HTTPSBodySink() = default;

bool HTTPSBodySink::headerLine(std::string_view)
{
    return true;
}

bool HTTPSBodySink::begin(const Head&)
{
    return true;
}

} // namespace ostrel
