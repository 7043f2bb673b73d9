// What one step of an inflater gave: the one answer of every inflater in the
// system (the archivers' and the access points' indexing one).
#pragma once

namespace archive {

enum class InflateStep {
    Output,     // `produced` bytes were written; call again with the same input
    NeedInput,  // every byte given was used; give more with input()
    End,        // the stream ended (its last output may be in `produced`)
    Bad,        // the data is no deflate stream
};

}  // namespace archive
