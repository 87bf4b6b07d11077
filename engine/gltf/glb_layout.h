#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tommerly::engine {

// Where the two chunks of a glTF binary container lie: the JSON text and the binary payload that buffer 0
// stands for. Offsets count from the start of the container.
struct GlbLayout {
    size_t JsonOffset = 0;
    size_t JsonSize = 0;
    size_t BinOffset = 0;  // payload of the BIN chunk
    size_t BinSize = 0;    // 0 when the container has no BIN chunk

    // Null when the header or the chunk headers do not describe `size` bytes.
    static std::optional<GlbLayout> Read(const uint8_t* data, size_t size);
};

// The top-level "buffers" array of a glTF JSON text, as far as it is needed to hand buffer 0 over without
// copying the container: how many buffers there are, where the first one's members start (just after its
// '{'), whether it names a "uri", and its "byteLength" when written as a plain whole number; and whether
// the file has pictures.
struct GlbBuffers {
    size_t Count = 0;
    size_t FirstMembersAt = 0;
    bool FirstHasUri = false;
    std::optional<uint64_t> FirstByteLength;
    // Where that number is written (offset and length in the text), when it is known.
    size_t FirstByteLengthAt = 0;
    size_t FirstByteLengthSize = 0;
    // Whether the text has a top-level "images" array (pictures may point into buffer 0).
    bool NamesImages = false;

    // Null when the text is not a JSON object, has no "buffers" array, names it twice, or its buffers are
    // not well-formed or nest deeper than the scan follows; a reader then takes the ordinary path. The other
    // members are passed over by their strings and brackets: their grammar is the JSON reader's to check.
    static std::optional<GlbBuffers> Find(std::string_view json);
};

}  // namespace tommerly::engine
