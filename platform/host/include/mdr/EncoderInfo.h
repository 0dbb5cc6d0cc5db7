#pragma once

#include "mdr/AttributeMap.h"
#include "mdr/Object.h"
#include "mdr/Status.h"
#include "mdr/Types.h"

#include <string>
#include <vector>

namespace mdr {

// One annotation of an option or attribute: a name ("@Order") and typed arguments.
struct AnnotationArgument {
    enum Type { AAT_BOOL, AAT_FLOAT, AAT_STR };
    Type type = AAT_STR;
    bool b = false;
    double f = 0.0;
    std::wstring s;
};

struct Annotation {
    std::wstring name;
    std::vector<AnnotationArgument> arguments;
};

// An option key or initial-shape attribute key with its value type and annotations.
struct AnnotatedKey {
    std::wstring key;
    Attributable::PrimitiveType type = Attributable::PT_UNDEFINED;
    std::vector<Annotation> annotations;

    Annotation const* find(std::wstring const& name) const;
};

// The description of an encoder, as its factory registered it.
class EncoderInfo : public Object {
public:
    virtual wchar_t const* getID() const = 0;
    virtual wchar_t const* getName() const = 0;
    virtual wchar_t const* getDescription() const = 0;
    virtual ContentType getType() const = 0;
    // Extensions, each followed by ';' (".fbx;").
    virtual wchar_t const* getExtensions() const = 0;
    // Base64 text of a PNG icon, or null.
    virtual char const* getIcon() const = 0;
    virtual double getMerit() const = 0;
    virtual AttributeMap const* getDefaultOptions() const = 0;

    // Options in the order they were first annotated.
    virtual std::vector<AnnotatedKey> const& getOptions() const = 0;
    // Initial-shape attributes the encoder reads, in their registered order.
    virtual std::vector<AnnotatedKey> const& getInitialShapeAttributes() const = 0;

    // The defaults overlaid with `options`, then normalised by the encoder's validator.
    // Either output may be null; the results are released with destroy().
    virtual void createValidatedOptionsAndStates(AttributeMap const* options, AttributeMap const** validatedOptions,
                                                 AttributeMap const** optionStates, Status* stat = nullptr) const = 0;
    // Shorthand for the validated options alone.
    AttributeMap const* createValidatedOptions(AttributeMap const* options, Status* stat = nullptr) const;

protected:
    ~EncoderInfo() override = default;
};

// A new description of a registered encoder; null (and a status) for an unknown id.
EncoderInfo const* createEncoderInfo(wchar_t const* encoderId, Status* stat = nullptr);

} // namespace mdr
