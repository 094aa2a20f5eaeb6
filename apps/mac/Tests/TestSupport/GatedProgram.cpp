/*
 * Writes shell scripts that announce their start with one file and poll every 0.05 s for another
 * before running the lines they were given. The speech helper is such a script, paired with a
 * folder of placeholder model files.
 */
#include "GatedProgram.hpp"

#include "TestHome.hpp"

namespace ostrel::testing {

std::filesystem::path gatedProgram(const std::filesystem::path& program, const std::string& rest)
{
    writeText(program, "#!/bin/sh\ntouch \"$0.started\"\nwhile [ ! -e \"$0.open\" ]; do sleep 0.05; done\n" + rest);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

GatedSpeechHelper gatedSpeechHelper(const std::filesystem::path& bin)
{
    GatedSpeechHelper made;
    // Walks through the arguments to find the path after --output, wherever it stands, and writes
    // the transcript there.
    made.helper = gatedProgram(bin / "helper",
        "while [ $# -gt 0 ]; do [ \"$1\" = --output ] && out=$2; shift; done\n"
        "printf '{\"segments\":[{\"start\":0.5,\"end\":1.0,\"text\":\"Hello\"}]}' > \"$out\"\n");
    made.model = TestHome::path() / "model";
    for (const char* name : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        writeText(made.model / name, "x");
    return made;
}

} // namespace ostrel::testing
