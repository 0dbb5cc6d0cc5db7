#include "mdrx/NamePreparator.h"

#include <cstdint>
#include <cwchar>
#include <stdexcept>
#include <utility>
#include <vector>

namespace mdrx {

NamePreparator::NamespaceInfo::~NamespaceInfo() = default;
NamePreparator::~NamePreparator() = default;

namespace {

// Taken names, and per name that was asked for again the last counter tried for it. Names
// lie one after another in one character buffer and are found through an open-addressing
// table, so that a name space of many thousand names costs two allocations, not one per name.
class NamespaceImpl : public NamePreparator::NamespaceInfo {
public:
    // Adds the name when it is not taken yet; answers whether it was added.
    bool insert(std::wstring const& name) { return insertAt(name).second; }

    // The counter kept for a taken name.
    unsigned& counter(std::wstring const& name) { return mSlots[insertAt(name).first].counter; }

private:
    struct Slot {
        uint64_t hash = 0;
        size_t offset = 0;
        uint32_t length = EMPTY;
        unsigned counter = 0;
    };
    static constexpr uint32_t EMPTY = 0xFFFFFFFFu;

    static uint64_t hashOf(std::wstring const& s) {
        uint64_t h = 0xcbf29ce484222325ull;
        for (wchar_t c : s) {
            h ^= static_cast<uint64_t>(static_cast<uint32_t>(c));
            h *= 0x100000001b3ull;
        }
        return h ^ (h >> 29);
    }

    bool equals(Slot const& slot, uint64_t hash, std::wstring const& s) const {
        return slot.hash == hash && slot.length == s.size() &&
               std::wmemcmp(mChars.data() + slot.offset, s.data(), s.size()) == 0;
    }

    // The slot of the name, and whether it was added.
    std::pair<size_t, bool> insertAt(std::wstring const& name) {
        if (name.size() >= EMPTY)
            throw std::length_error("name too long for a name space");
        if (2 * (mUsed + 1) > mSlots.size())
            grow();
        uint64_t const hash = hashOf(name);
        size_t const mask = mSlots.size() - 1;
        for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = mSlots[i];
            if (slot.length == EMPTY) {
                slot.hash = hash;
                slot.offset = mChars.size();
                slot.length = static_cast<uint32_t>(name.size());
                mChars.insert(mChars.end(), name.begin(), name.end());
                ++mUsed;
                return {i, true};
            }
            if (equals(slot, hash, name))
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
            size_t i = static_cast<size_t>(slot.hash) & mask;
            while (mSlots[i].length != EMPTY)
                i = (i + 1) & mask;
            mSlots[i] = slot;
        }
    }

    std::vector<wchar_t> mChars;
    std::vector<Slot> mSlots;
    size_t mUsed = 0;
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
