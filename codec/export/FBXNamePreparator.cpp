/*
 * Replaces empty names by a default and passes the others through the host's rules first, then, in
 * text mode, turns the characters listed below into underscores, so "a%b" becomes "a_b".
 */
#include "FBXNamePreparator.h"

namespace {
// Characters that break text FBX strings.
wchar_t const FBX_OFFENDING_CHARS_TEXT_MODE[] = {L'%', L'\t', L'\n', L'\r', L'"', L'\''};
// Indexed directly by entity, so the order must match the entity constants up to ENTITY_TEXTURE.
wchar_t const* const DEFAULT_NAMES[] = {L"material", L"mesh", L"shape", L"node", L"texture"};
} // namespace

void FBXNamePreparator::legalize(std::wstring& name, unsigned int entity) {
    if (name.empty() && entity <= ENTITY_TEXTURE) {
        name = DEFAULT_NAMES[entity];
        return;
    }
    mdrx::DefaultNamePreparator::legalize(name, entity);
    if (!textMode || entity > ENTITY_TEXTURE)
        return;
    for (wchar_t& c : name)
        for (wchar_t bad : FBX_OFFENDING_CHARS_TEXT_MODE)
            if (c == bad)
                c = L'_';
}
