// What an edit of several takes holds, in the words of the editor's export notes: "2 takes",
// "2 takes and an image", "3 takes, 2 images and a text". The takes are its takes; every placed
// clip that is not a take's own picture counts by its kind (an audio clip is "a sound"; a kind
// the studio does not know is "a clip"). Pure; any thread.
#pragma once

#include <string>

namespace ostrel {

struct EditSequence;

namespace EditContents {

[[nodiscard]] std::string said(const EditSequence& sequence);

} // namespace EditContents
} // namespace ostrel
