#pragma once

#include <memory>
#include <string>

namespace mdrx {

// Makes names legal for their kind of entity and unique within a name space.
// Entity types: 0 material, 1 mesh, 2 shape, 3 node, 4 texture, 5 file name.
class NamePreparator {
public:
    enum Entity : unsigned int {
        ENTITY_MATERIAL = 0,
        ENTITY_MESH = 1,
        ENTITY_SHAPE = 2,
        ENTITY_NODE = 3,
        ENTITY_TEXTURE = 4,
        ENTITY_FILENAME = 5
    };

    class NamespaceInfo {
    public:
        virtual ~NamespaceInfo();
    };

    virtual ~NamePreparator();
    virtual std::shared_ptr<NamespaceInfo> newNamespace() = 0;
    virtual void legalize(std::wstring& name, unsigned int entity) = 0;
    virtual std::wstring legalized(std::wstring const& name, unsigned int entity) {
        std::wstring copy(name);
        legalize(copy, entity);
        return copy;
    }
    virtual void uniquify(std::wstring& name, unsigned int entity, std::shared_ptr<NamespaceInfo> const& ns) = 0;
    virtual std::wstring uniquified(std::wstring const& name, unsigned int entity,
                                    std::shared_ptr<NamespaceInfo> const& ns) {
        std::wstring copy(name);
        uniquify(copy, entity, ns);
        return copy;
    }
};

// The host's name rules: control characters, and for file names also the
// characters no common file system takes, become the replacement text; a name
// that is taken gets the delimiter and a counter (before the extension for file names).
class DefaultNamePreparator : public NamePreparator {
public:
    DefaultNamePreparator(std::wstring const& replacement = L"_", std::wstring const& delimiter = L"_");
    ~DefaultNamePreparator() override;

    std::shared_ptr<NamespaceInfo> newNamespace() override;
    void legalize(std::wstring& name, unsigned int entity) override;
    void uniquify(std::wstring& name, unsigned int entity, std::shared_ptr<NamespaceInfo> const& ns) override;

    void setDelimiter(std::wstring const& delimiter) { mDelimiter = delimiter; }
    std::wstring const& getDelimiter() const { return mDelimiter; }

private:
    std::wstring mReplacement;
    std::wstring mDelimiter;
};

} // namespace mdrx
