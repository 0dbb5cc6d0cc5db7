#pragma once

#include "mdrx/NamePreparator.h"

#include <string>

// The host's name rules plus FBX ones: a default name for every empty name and,
// for text FBX files, no characters that text FBX cannot carry.
class FBXNamePreparator : public mdrx::DefaultNamePreparator {
public:
    FBXNamePreparator(std::wstring const& replacement, std::wstring const& delimiter, bool textMode = false)
        : mdrx::DefaultNamePreparator(replacement, delimiter), textMode(textMode) {}

    void legalize(std::wstring& name, unsigned int entity) override;

    bool textMode;
};
