#pragma once

#include <atomic>
#include <cstdint>

#include "AppBase.h"

namespace vorel {

// Application of every process type that is not a renderer.
class Unknown : public AppBase {
public:
    Unknown() = default;

    void AddRef() override;
    bool Release() override;
    bool HasOneRef() const override;
    bool HasAtLeastOneRef() const override;

protected:
    // Only the last Release deletes it.
    ~Unknown() override = default;

private:
    std::atomic<std::int32_t> ref_count_{0};
};

} // namespace vorel
