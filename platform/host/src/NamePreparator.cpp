#include "mdrx/NamePreparator.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mdrx {

NamePreparator::NamespaceInfo::~NamespaceInfo() = default;
NamePreparator::~NamePreparator() = default;

namespace {

// Taken names, and per name that was asked for again the last counter tried for it. Names
// lie one after another in one byte buffer and are found through an open-addressing table, so
// that a name space of many thousand names costs two allocations, not one per name. A name is
// kept as a byte sequence that encodes each character in as few bytes as its value needs (one
// for ASCII): a file's name spaces hold every node name of the file, and four bytes per
// character made them a tenth of the export's memory.
class NamespaceImpl : public NamePreparator::NamespaceInfo {
public:
    // Adds the name when it is not taken yet; answers whether it was added.
    bool insert(std::wstring const& name) { return insertAt(name).second; }

    // The counter kept for a taken name.
    unsigned& counter(std::wstring const& name) { return mSlots[insertAt(name).first].counter; }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t offset = 0;
        uint32_t length = EMPTY;
        unsigned counter = 0;
    };
    static constexpr uint32_t EMPTY = 0xFFFFFFFFu;

    // Seven bits of the character per byte, the high bit set on every byte but the last: no
    // encoding is the start of another, so equal bytes mean equal names.
    void encode(std::wstring const& name) {
        mKey.clear();
        for (wchar_t c : name) {
            uint32_t v = static_cast<uint32_t>(c);
            while (v >= 0x80) {
                mKey.push_back(static_cast<char>(0x80 | (v & 0x7F)));
                v >>= 7;
            }
            mKey.push_back(static_cast<char>(v));
        }
    }

    static uint32_t hashOf(std::string const& s) {
        uint64_t h = 0xcbf29ce484222325ull;
        for (char c : s) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ull;
        }
        return static_cast<uint32_t>(h ^ (h >> 32));
    }

    bool equals(Slot const& slot, uint32_t hash) const {
        return slot.hash == hash && slot.length == mKey.size() &&
               std::memcmp(mChars.data() + slot.offset, mKey.data(), mKey.size()) == 0;
    }

    // The slot of the name, and whether it was added.
    std::pair<size_t, bool> insertAt(std::wstring const& name) {
        encode(name);
        if (mKey.size() >= EMPTY || mChars.size() > EMPTY - mKey.size())
            throw std::length_error("names too long for a name space");
        if (2 * (mUsed + 1) > mSlots.size())
            grow();
        uint32_t const hash = hashOf(mKey);
        size_t const mask = mSlots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = mSlots[i];
            if (slot.length == EMPTY) {
                slot.hash = hash;
                slot.offset = static_cast<uint32_t>(mChars.size());
                slot.length = static_cast<uint32_t>(mKey.size());
                mChars.insert(mChars.end(), mKey.begin(), mKey.end());
                ++mUsed;
                return {i, true};
            }
            if (equals(slot, hash))
                return {i, false};
        }
    }

    void grow() {
        std::vector<Slot> old(mSlots.empty() ? 64 : 2 * mSlots.size());
        old.swap(mSlots);
        size_t const mask = mSlots.size() - 1;
        for (Slot const& slot : old) {
            if (slot.length == EMPTY)
                continue;
            size_t i = slot.hash & mask;
            while (mSlots[i].length != EMPTY)
                i = (i + 1) & mask;
            mSlots[i] = slot;
        }
    }

    std::vector<char> mChars;
    std::vector<Slot> mSlots;
    size_t mUsed = 0;
    std::string mKey; // the encoded name being looked up
};

bool isFileNameChar(wchar_t c) {
    switch (c) {
    case L'/':
    case L'\\':
    case L':':
    case L'*':
    case L'?':
    case L'"':
    case L'<':
    case L'>':
    case L'|':
        return false;
    default:
        return true;
    }
}

} // namespace

DefaultNamePreparator::DefaultNamePreparator(std::wstring const& replacement, std::wstring const& delimiter)
    : mReplacement(replacement), mDelimiter(delimiter) {}

DefaultNamePreparator::~DefaultNamePreparator() = default;

std::shared_ptr<NamePreparator::NamespaceInfo> DefaultNamePreparator::newNamespace() {
    return std::make_shared<NamespaceImpl>();
}

void DefaultNamePreparator::legalize(std::wstring& name, unsigned int entity) {
    std::wstring out;
    out.reserve(name.size());
    for (wchar_t c : name) {
        bool bad = c < 0x20 || c == 0x7F;
        if (entity == ENTITY_FILENAME && !isFileNameChar(c))
            bad = true;
        if (bad)
            out += mReplacement;
        else
            out += c;
    }
    if (entity == ENTITY_FILENAME) {
        // Trailing dots and spaces do not survive on every file system.
        while (!out.empty() && (out.back() == L'.' || out.back() == L' '))
            out.pop_back();
        if (out == L"." || out == L"..")
            out.clear();
    }
    name.swap(out);
}

void DefaultNamePreparator::uniquify(std::wstring& name, unsigned int entity,
                                     std::shared_ptr<NamespaceInfo> const& ns) {
    auto* space = dynamic_cast<NamespaceImpl*>(ns.get());
    if (space == nullptr)
        return;
    if (space->insert(name))
        return;
    // For file names the counter goes before the extension.
    std::wstring stem = name;
    std::wstring ext;
    if (entity == ENTITY_FILENAME) {
        size_t slash = name.find_last_of(L"/\\");
        size_t dot = name.find_last_of(L'.');
        if (dot != std::wstring::npos && dot > 0 && (slash == std::wstring::npos || dot > slash + 1)) {
            stem = name.substr(0, dot);
            ext = name.substr(dot);
        }
    }
    unsigned n = space->counter(name);
    std::wstring candidate;
    do {
        ++n;
        candidate = stem + mDelimiter + std::to_wstring(n) + ext;
    } while (!space->insert(candidate));
    space->counter(name) = n;
    name = candidate;
}

} // namespace mdrx
