#include "OptionRegistration.h"

#include <type_traits>

namespace common {
namespace {

template <typename T, typename = void> struct HasRange : std::false_type {};
template <typename T> struct HasRange<T, std::void_t<decltype(T::MIN_VALUE())>> : std::true_type {};

template <typename Visitor, typename... T> void runWithOptions(Visitor& visitor, OptionSet<T...>) {
    (visitor.template apply<T>(), ...);
}

// Writes one option type's annotations through the annotator.
class AnnotationBuilder {
public:
    explicit AnnotationBuilder(mdrx::EncodeOptionsAnnotator& annotator) : mAnnotator(annotator) {}

    template <typename T> void apply() {
        std::wstring const& key = T::KEY();
        mAnnotator.setLabel(key, T::LABEL());
        mAnnotator.setDescription(key, T::DESCRIPTION());
        double const order = T::ORDER;
        mAnnotator.setOrder(key, order);
        double const groupOrder = static_cast<double>(T::GROUP);
        mAnnotator.setGroup(key, EncoderOptions::Common::Groups::getEnum().getValueById(T::GROUP), groupOrder);
        if constexpr (std::is_same<typename T::Kind, EncoderOptions::EnumKind>::value)
            mAnnotator.setEnumerants(key, T::ENUMERANTS());
        if constexpr (HasRange<T>::value)
            mAnnotator.setRange(key, static_cast<double>(T::MIN_VALUE()), static_cast<double>(T::MAX_VALUE()));
        if constexpr (T::POINT3D)
            mAnnotator.flagAsPoint3D(key);
        if constexpr (T::HIDDEN)
            mAnnotator.flagAsHidden(key);
    }

private:
    mdrx::EncodeOptionsAnnotator& mAnnotator;
};

// Adds one option type's default under its key.
class DefaultsBuilder {
public:
    explicit DefaultsBuilder(mdr::AttributeMapBuilder& builder) : mBuilder(builder) {}

    template <typename T> void apply() { add<T>(typename T::Kind()); }

private:
    template <typename T> void add(EncoderOptions::BoolKind) { mBuilder.setBool(T::KEY().c_str(), T::DEFAULT_VALUE()); }
    template <typename T> void add(EncoderOptions::IntKind) { mBuilder.setInt(T::KEY().c_str(), T::DEFAULT_VALUE()); }
    template <typename T> void add(EncoderOptions::FloatKind) {
        mBuilder.setFloat(T::KEY().c_str(), T::DEFAULT_VALUE());
    }
    template <typename T> void add(EncoderOptions::StringKind) {
        mBuilder.setString(T::KEY().c_str(), T::DEFAULT_VALUE().c_str());
    }
    template <typename T> void add(EncoderOptions::EnumKind) {
        mBuilder.setString(T::KEY().c_str(), T::ENUMERANTS().getCValueById(static_cast<int>(T::DEFAULT_VALUE())));
    }
    template <typename T> void add(EncoderOptions::FloatArrayKind) {
        mBuilder.setFloatArray(T::KEY().c_str(), T::DEFAULT_VALUE().data(), T::DEFAULT_VALUE().size());
    }

    mdr::AttributeMapBuilder& mBuilder;
};

} // namespace

void addDefaultOptions(mdr::AttributeMapBuilder& builder) {
    DefaultsBuilder visitor(builder);
    runWithOptions(visitor, CommonOptionSet());
    runWithOptions(visitor, FBXOptionSet());
}

void annotateOptions(mdrx::EncodeOptionsAnnotator& annotator) {
    AnnotationBuilder visitor(annotator);
    runWithOptions(visitor, CommonOptionSet());
    runWithOptions(visitor, FBXOptionSet());
}

} // namespace common
