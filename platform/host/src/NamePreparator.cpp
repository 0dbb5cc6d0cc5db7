#include "mdrx/NamePreparator.h"

#include <unordered_map>
#include <unordered_set>

namespace mdrx {

NamePreparator::NamespaceInfo::~NamespaceInfo() = default;
NamePreparator::~NamePreparator() = default;

namespace {

// Taken names, and per base name the next counter to try.
class NamespaceImpl : public NamePreparator::NamespaceInfo {
public:
    std::unordered_set<std::wstring> taken;
    std::unordered_map<std::wstring, unsigned> next;
};

bool isFileNameChar(wchar_t c) {
    switch (c) {
    case L'/': case L'\\': case L':': case L'*': case L'?': case L'"': case L'<': case L'>': case L'|':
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
    if (space->taken.insert(name).second)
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
    unsigned& n = space->next[name];
    std::wstring candidate;
    do {
        ++n;
        candidate = stem + mDelimiter + std::to_wstring(n) + ext;
    } while (!space->taken.insert(candidate).second);
    name = candidate;
}

} // namespace mdrx
