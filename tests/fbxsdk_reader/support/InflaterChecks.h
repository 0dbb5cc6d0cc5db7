/*
 * Checks an inflater that pulls its compressed input piece by piece. PieceInput cuts a string into
 * pieces and can fail at a chosen byte; ExpectInputInPieces compresses the data, runs it through
 * the inflater under several piece sizes and kinds of damage, and compares the output or the error
 * text. The inflater type supplies the Input base class that it reads from.
 */
#pragma once

#include "BinaryFbxBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace readertest {

// Hands a string over in pieces of `step` bytes, and fails once `failAt` bytes are out.
template <class Input> class PieceInput : public Input {
public:
    // The default for `failAt` is the largest size_t, which no string reaches, so the input then
    // does not fail.
    PieceInput(const std::string& bytes, size_t step, size_t failAt = ~size_t(0))
        : mBytes(bytes), mStep(step), mFailAt(failAt) {}
    bool Next(const void*& data, size_t& size, std::string& error) override {
        if (mAt >= mFailAt) {
            error = "the input broke";
            return false;
        }
        // Pieces stop exactly at the failing byte: with step 13 and failAt 20 the calls give 13
        // bytes, then 7, then the error. Past the last byte the size is 0 with a true result.
        size = std::min({mStep, mBytes.size() - mAt, mFailAt - mAt});
        data = mBytes.data() + mAt;
        mAt += size;
        return true;
    }

private:
    // Held by reference, so the string must outlive this object.
    const std::string& mBytes;
    size_t mStep, mFailAt, mAt = 0;
};

// An inflater given its input in pieces inflates as from whole input, and reports wrong sizes,
// damage, a cut stream and a failing input.
template <class Inflater> void ExpectInputInPieces(const std::string& data) {
    const std::string z = Zlib(data.data(), data.size());
    std::string bad = z;
    bad[bad.size() / 2] ^= 0x33;
    // A zlib stream ends in a four-byte checksum, so cutting three bytes leaves the deflate data
    // whole and only the checksum incomplete.
    const std::string cut = z.substr(0, z.size() - 3);
    const struct {
        const std::string* in;
        size_t step, failAt, declared;
        const char* message; // null: inflates to `data`
    } cases[] = {
        {&z, 1, ~size_t(0), data.size(), nullptr},
        {&z, 4099, ~size_t(0), data.size(), nullptr},
        {&z, 1 << 20, ~size_t(0), data.size(), nullptr},
        {&z, 13, ~size_t(0), data.size() - 1, "more bytes"},
        {&z, 13, ~size_t(0), data.size() + 1, "fewer bytes"},
        {&z, 13, z.size() / 2, data.size(), "the input broke"},
        {&z, 13, z.size() - 2, data.size(), "the input broke"}, // inside the checksum
        {&bad, 13, ~size_t(0), data.size(), "compressed array"},
        {&cut, 100, ~size_t(0), data.size(), "truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + ", declared " + std::to_string(c.declared) + ", input " +
                     std::to_string(c.in->size()));
        PieceInput<typename Inflater::Input> input(*c.in, c.step, c.failAt);
        Inflater inflater;
        std::string error, out(c.declared, '\0');
        // Output is taken in two uneven calls to show that the inflater keeps its state between
        // them. The data must have at least 778 bytes, or the case declaring one byte less would
        // make the second size wrap around.
        const bool ok = inflater.Start(input, c.declared, error) && inflater.Next(out.data(), 777, error) &&
                        inflater.Next(out.data() + 777, out.size() - 777, error) && inflater.Finish(error);
        if (!c.message) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(out, data);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

} // namespace readertest
