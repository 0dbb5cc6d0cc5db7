/*
 * Describes encoders and turns user options into the full set an encoder runs with.
 * EncoderInfoBuilder gathers the description in a Data record, with EncodeOptionsAnnotator as a
 * chaining front end for option annotations. create() copies the record into an EncoderInfoImpl,
 * which only reads it and shares it with its clones. Validation layers the user's options over the
 * defaults and then lets the encoder's validator adjust the result and set option states. Both the
 * defaults and the validator are shared, not copied, between infos made by one builder.
 */
#include "mdr/EncoderInfo.h"
#include "mdrx/Annotations.h"
#include "mdrx/EncodeOptionsAnnotator.h"
#include "mdrx/EncodeOptionsValidator.h"
#include "mdrx/EncoderInfoBuilder.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/HostHooks.h"

#include "Internal.h"

namespace mdrx {

// Everything the builder collects and an info hands out. Copying it copies the texts and lists but
// shares `defaults` and `validator`.
struct EncoderInfoBuilder::Data {
    mdr::ContentType type = mdr::CT_UNDEFINED;
    std::wstring id;
    std::wstring name;
    std::wstring description;
    std::wstring extensions;
    std::string icon;
    // Tells an encoder without an icon, for which getIcon() returns null, from one whose icon text
    // happens to be empty.
    bool hasIcon = false;
    double merit = ExtensionFactory::getDefaultMerit();
    std::shared_ptr<mdr::AttributeMap const> defaults;
    std::shared_ptr<EncodeOptionsValidator> validator;
    std::vector<mdr::AnnotatedKey> options;
    std::vector<mdr::AnnotatedKey> initialShapeAttributes;
};

EncodeOptionsValidator::~EncodeOptionsValidator() = default;

namespace {

// Holds its data through a pointer to const, so clones can share one record. The C pointers it
// returns stay good while an info sharing that record lives.
class EncoderInfoImpl final : public mdr::EncoderInfo {
public:
    explicit EncoderInfoImpl(std::shared_ptr<EncoderInfoBuilder::Data const> data) : mData(std::move(data)) {}

    wchar_t const* getID() const override { return mData->id.c_str(); }
    wchar_t const* getName() const override { return mData->name.c_str(); }
    wchar_t const* getDescription() const override { return mData->description.c_str(); }
    mdr::ContentType getType() const override { return mData->type; }
    wchar_t const* getExtensions() const override { return mData->extensions.c_str(); }
    char const* getIcon() const override { return mData->hasIcon ? mData->icon.c_str() : nullptr; }
    double getMerit() const override { return mData->merit; }
    // Null when no defaults were set. The map still belongs to the info, so the caller must not
    // release it.
    mdr::AttributeMap const* getDefaultOptions() const override { return mData->defaults.get(); }
    std::vector<mdr::AnnotatedKey> const& getOptions() const override { return mData->options; }
    std::vector<mdr::AnnotatedKey> const& getInitialShapeAttributes() const override {
        return mData->initialShapeAttributes;
    }

    // With defaults a=1, b=2 and user options b=3, the values start as a=1, b=3 before the
    // validator sees them. Either output may be null if it isn't wanted; each map returned is new
    // and the caller must release it. The outputs are written only after the validator has
    // returned.
    void createValidatedOptionsAndStates(mdr::AttributeMap const* options, mdr::AttributeMap const** validated,
                                         mdr::AttributeMap const** states, mdr::Status* stat) const override {
        if (stat != nullptr)
            *stat = mdr::STATUS_OK;
        // Defaults first, then the user's values, then what the validator writes.
        MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> values(
            mdr::AttributeMapBuilder::createFromAttributeMap(mData->defaults.get()));
        copyInto(options, *values);
        auto optionStates = std::make_shared<OptionStates>();
        if (mData->validator) {
            // The validator gets the user's options apart from the merged values, so it can tell a
            // value the user gave from a default. Null options become an empty map here, so it
            // needs no null check for them.
            MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> userCopy(
                mdr::AttributeMapBuilder::createFromAttributeMap(options));
            MDRUtils::ObjectPtr<mdr::AttributeMap const> user(userCopy->createAttributeMap());
            mData->validator->validate(user, values, optionStates);
        }
        if (validated != nullptr)
            *validated = values->createAttributeMap();
        // States go out as one boolean attribute per entry, under the key the validator used.
        if (states != nullptr) {
            MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> sb(mdr::AttributeMapBuilder::create());
            for (auto const& s : optionStates->all())
                sb->setBool(s.first.c_str(), s.second);
            *states = sb->createAttributeMap();
        }
    }

    // Cheap: the new info shares the same data record, and each of the two is released on its own.
    mdr::EncoderInfo const* clone() const { return new EncoderInfoImpl(mData); }

private:
    // Reads `from` completely into a temporary map before writing to `to`. A null `from` adds
    // nothing.
    static void copyInto(mdr::AttributeMap const* from, mdr::AttributeMapBuilder& to) {
        if (from == nullptr)
            return;
        MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> tmp(mdr::AttributeMapBuilder::createFromAttributeMap(from));
        MDRUtils::ObjectPtr<mdr::AttributeMap const> m(tmp->createAttributeMap());
        detail::copyAttributes(*m, to);
    }

    std::shared_ptr<EncoderInfoBuilder::Data const> mData;
};

// Finds the entry for a key or appends one of type PT_UNDEFINED, so each key is listed once, in
// the order of first mention. The reference holds only until the next append to the list, which
// may move the entries.
mdr::AnnotatedKey& optionEntry(std::vector<mdr::AnnotatedKey>& list, std::wstring const& key) {
    for (auto& k : list)
        if (k.key == key)
            return k;
    list.push_back(mdr::AnnotatedKey{key, mdr::Attributable::PT_UNDEFINED, {}});
    return list.back();
}

// Sets the type tag together with the one field that goes with it; the other fields keep their
// defaults.
mdr::AnnotationArgument strArg(std::wstring const& s) {
    mdr::AnnotationArgument a;
    a.type = mdr::AnnotationArgument::AAT_STR;
    a.s = s;
    return a;
}
mdr::AnnotationArgument floatArg(double f) {
    mdr::AnnotationArgument a;
    a.type = mdr::AnnotationArgument::AAT_FLOAT;
    a.f = f;
    return a;
}

} // namespace

namespace detail {
// Returns null for a null info and for an EncoderInfo that isn't an EncoderInfoImpl, since only
// the latter has data to share.
mdr::EncoderInfo const* cloneEncoderInfo(mdr::EncoderInfo const* info) {
    auto const* impl = dynamic_cast<EncoderInfoImpl const*>(info);
    return impl != nullptr ? impl->clone() : nullptr;
}
} // namespace detail

EncoderInfoBuilder::EncoderInfoBuilder() : mData(new Data) {}
EncoderInfoBuilder::~EncoderInfoBuilder() = default;

void EncoderInfoBuilder::setType(mdr::ContentType type) {
    mData->type = type;
}
void EncoderInfoBuilder::setID(std::wstring const& id) {
    mData->id = id;
}
void EncoderInfoBuilder::setName(std::wstring const& name) {
    mData->name = name;
}
void EncoderInfoBuilder::setDescription(std::wstring const& description) {
    mData->description = description;
}
// Keeps the joined text rather than the list, so getExtensions() can return a pointer that
// outlives the call.
void EncoderInfoBuilder::setExtensions(FileExtensions const& exts) {
    mData->extensions = exts.toString();
}
// Null takes the icon away. The text is then set to empty because a std::string can't be assigned
// from null.
void EncoderInfoBuilder::setIcon(char const* base64Png) {
    mData->hasIcon = base64Png != nullptr;
    mData->icon = base64Png != nullptr ? base64Png : "";
}
void EncoderInfoBuilder::setMerit(double merit) {
    mData->merit = merit;
}

// Takes over `defaults`, which may be null; the caller must not release it afterwards.
void EncoderInfoBuilder::setDefaultOptions(mdr::AttributeMap const* defaults) {
    // Ownership is taken before the hook call, so the map is released even if that call leaves by
    // an exception.
    std::shared_ptr<mdr::AttributeMap const> owned(defaults, MDRUtils::ObjectDestroyer());
    hooks::checkCall("EncoderInfoBuilder::setDefaultOptions");
    mData->defaults = std::move(owned);
    // Every default option is an option of the encoder, typed by its default.
    if (mData->defaults) {
        // Only the type is set, so annotations added to an option before its default was known are
        // kept. Entries from earlier defaults stay in the list when new defaults are set.
        size_t n = 0;
        wchar_t const* const* keys = mData->defaults->getKeys(&n);
        for (size_t i = 0; i < n; ++i)
            optionEntry(mData->options, keys[i]).type = mData->defaults->getType(keys[i]);
    }
}

// May be null; validation then only merges the user's options over the defaults.
void EncoderInfoBuilder::setValidator(std::shared_ptr<EncodeOptionsValidator> validator) {
    hooks::checkCall("EncoderInfoBuilder::setValidator");
    mData->validator = std::move(validator);
}

// A second call for the same key replaces the type. MANDATORY is added at most once, and a later
// call with `mandatory` false does not remove it.
void EncoderInfoBuilder::addInitialShapeAttribute(std::wstring const& key, mdr::Attributable::PrimitiveType type,
                                                  bool mandatory) {
    mdr::AnnotatedKey& k = optionEntry(mData->initialShapeAttributes, key);
    k.type = type;
    if (mandatory && k.find(Annotations::MANDATORY) == nullptr)
        k.annotations.push_back(mdr::Annotation{Annotations::MANDATORY, {}});
}

// Keeps one annotation per name for each option: a second label replaces the first in its old
// place. A key without a default gets an entry of type PT_UNDEFINED, so annotations may come
// before setDefaultOptions().
void EncoderInfoBuilder::addOptionAnnotation(std::wstring const& key, mdr::Annotation annotation) {
    mdr::AnnotatedKey& k = optionEntry(mData->options, key);
    for (auto& a : k.annotations) {
        if (a.name == annotation.name) {
            a = std::move(annotation);
            return;
        }
    }
    k.annotations.push_back(std::move(annotation));
}

// The info gets its own copy of the data, so the builder can be changed and used again without
// affecting infos already made. The caller has to release the result.
mdr::EncoderInfo const* EncoderInfoBuilder::create(mdr::Status* stat) const {
    hooks::checkCall("EncoderInfoBuilder::create");
    if (stat != nullptr)
        *stat = mdr::STATUS_OK;
    return new EncoderInfoImpl(std::make_shared<Data const>(*mData));
}

// Keeps a reference, so the builder must outlive the annotator. All the setters go through
// addOptionAnnotation(), so the last call for a key and annotation wins.
EncodeOptionsAnnotator::EncodeOptionsAnnotator(EncoderInfoBuilder& builder) : mBuilder(builder) {}

EncodeOptionsAnnotator& EncodeOptionsAnnotator::setLabel(std::wstring const& key, std::wstring const& label) {
    hooks::checkCall("EncodeOptionsAnnotator::setLabel");
    mBuilder.addOptionAnnotation(key, mdr::Annotation{Annotations::LABEL, {strArg(label)}});
    return *this;
}
EncodeOptionsAnnotator& EncodeOptionsAnnotator::setDescription(std::wstring const& key,
                                                               std::wstring const& description) {
    mBuilder.addOptionAnnotation(key, mdr::Annotation{Annotations::DESCRIPTION, {strArg(description)}});
    return *this;
}
EncodeOptionsAnnotator& EncodeOptionsAnnotator::setOrder(std::wstring const& key, double const& order) {
    mBuilder.addOptionAnnotation(key, mdr::Annotation{Annotations::ORDER, {floatArg(order)}});
    return *this;
}
// The arguments are positional: the group name first, then its order. An option has one such
// annotation, so another call moves it to the new group.
EncodeOptionsAnnotator& EncodeOptionsAnnotator::setGroup(std::wstring const& key, std::wstring const& group,
                                                         double const& groupOrder) {
    mBuilder.addOptionAnnotation(key, mdr::Annotation{Annotations::GROUP, {strArg(group), floatArg(groupOrder)}});
    return *this;
}
// Writes a flat list of value and label in turn: items (0, "a", "A") and (1, "b", "B") give "a",
// "A", "b", "B". Readers must step by two. Texts are looked up by id, so items that share an id
// would repeat the same pair.
EncodeOptionsAnnotator& EncodeOptionsAnnotator::setEnumerants(std::wstring const& key, StringEnum const& enumerants) {
    hooks::checkCall("EncodeOptionsAnnotator::setEnumerants");
    mdr::Annotation a{Annotations::ENUM, {}};
    for (size_t i = 0; i < enumerants.size(); ++i) {
        int id = enumerants.getIdByIndex(i);
        a.arguments.push_back(strArg(enumerants.getValueById(id)));
        a.arguments.push_back(strArg(enumerants.getLabelById(id)));
    }
    mBuilder.addOptionAnnotation(key, std::move(a));
    return *this;
}
// The minimum is the first argument and the maximum the second; their order is not checked.
EncodeOptionsAnnotator& EncodeOptionsAnnotator::setRange(std::wstring const& key, double min, double max) {
    mBuilder.addOptionAnnotation(key, mdr::Annotation{Annotations::RANGE, {floatArg(min), floatArg(max)}});
    return *this;
}
// The annotation has no arguments: its presence is the flag, as with the other flagAs methods.
// Flagging twice has no further effect.
EncodeOptionsAnnotator& EncodeOptionsAnnotator::flagAsPoint2D(std::wstring const& key) {
    mBuilder.addOptionAnnotation(key, mdr::Annotation{Annotations::POINT2D, {}});
    return *this;
}
EncodeOptionsAnnotator& EncodeOptionsAnnotator::flagAsPoint3D(std::wstring const& key) {
    mBuilder.addOptionAnnotation(key, mdr::Annotation{Annotations::POINT3D, {}});
    return *this;
}
EncodeOptionsAnnotator& EncodeOptionsAnnotator::flagAsPerLayer(std::wstring const& key) {
    mBuilder.addOptionAnnotation(key, mdr::Annotation{Annotations::PERLAYER, {}});
    return *this;
}
EncodeOptionsAnnotator& EncodeOptionsAnnotator::flagAsHidden(std::wstring const& key) {
    mBuilder.addOptionAnnotation(key, mdr::Annotation{Annotations::HIDDEN, {}});
    return *this;
}

} // namespace mdrx

namespace mdr {

// Returns a pointer into `annotations`, or null if the name is absent. It must not be kept across
// changes to that list.
Annotation const* AnnotatedKey::find(std::wstring const& name) const {
    for (auto const& a : annotations)
        if (a.name == name)
            return &a;
    return nullptr;
}

// Passing null for the states skips building their map, but the validator still runs in full.
AttributeMap const* EncoderInfo::createValidatedOptions(AttributeMap const* options, Status* stat) const {
    AttributeMap const* validated = nullptr;
    createValidatedOptionsAndStates(options, &validated, nullptr, stat);
    return validated;
}

// A null id is reported as STATUS_ENCODER_NOT_FOUND, like an unknown one, without asking the
// manager. Callers must check for a null result.
EncoderInfo const* createEncoderInfo(wchar_t const* encoderId, Status* stat) {
    mdrx::hooks::checkCall("createEncoderInfo");
    EncoderInfo const* info =
        encoderId != nullptr ? mdrx::ExtensionManager::instance().getEncoderInfo(encoderId) : nullptr;
    if (stat != nullptr)
        *stat = info != nullptr ? STATUS_OK : STATUS_ENCODER_NOT_FOUND;
    return info;
}

} // namespace mdr
