// The media libraries' own messages. Left alone, FFmpeg's libraries write every informational line
// of an encoder or muxer (the encoder's settings at each take, a muxer's notes) to standard
// error; routed, only their errors reach the studio's log, one line each.
//
// Any thread; routeToLog() may be called more than once.
#pragma once

namespace ostrel::MediaLog {

void routeToLog();

} // namespace ostrel::MediaLog
