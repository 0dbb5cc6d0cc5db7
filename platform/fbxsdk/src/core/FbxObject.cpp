/*
 * Keeps each object's name, its connections to other objects and the document it belongs to, and
 * takes an object apart when it is destroyed. A connection is stored twice, in the source's
 * mDstObjects and in the destination's mSrcObjects, and the connect and disconnect methods change
 * both sides together. Connecting an object without a document to one that has a document pulls it
 * in through SetDocumentRecursive, along with what it draws on. Names, lists and cursors come from
 * the manager's object memory and are given back by hand, so that memory must outlive the object.
 * Queries by criteria on longer lists resume from a cursor.
 */
#include "PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/scene/FbxDocument.h>
#include <fbxsdk/scene/FbxScene.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace fbxsdk {

const FbxClassIdInfo FbxObject::ClassInfo{"FbxObject", nullptr};
const FbxClassId FbxObject::ClassId{&FbxObject::ClassInfo};

FbxObject* FbxObject::Create(FbxManager* manager, const char* name) {
    return manager ? manager->CreateObject<FbxObject>(name, nullptr) : nullptr;
}

// The container decides both the manager and, through ConstructObject, the document of the new
// object. A null container gives null.
FbxObject* FbxObject::Create(FbxObject* container, const char* name) {
    return container ? container->GetFbxManager()->CreateObject<FbxObject>(name, container) : nullptr;
}

// Appends without looking for duplicates; the callers check with IsConnectedSrcObject first.
// Capacity grows 0, 2, 4, 8 and so on. The new array is allocated before any member changes, so a
// failed allocation leaves the list as it was.
void FbxObject::ConnectionList::Add(std::pmr::memory_resource& memory, FbxObject* object) {
    if (mSize == mCapacity) {
        // Doubling a capacity above half the 32-bit range would wrap to a small number, and the
        // copy below would then run past the new array.
        if (mCapacity > UINT32_MAX / 2)
            throw std::length_error("Too many connections of one object");
        const std::uint32_t grown = mCapacity == 0 ? 2 : 2 * mCapacity;
        auto** data = static_cast<FbxObject**>(memory.allocate(grown * sizeof(FbxObject*), alignof(FbxObject*)));
        if (mData) {
            std::copy(mData, mData + mSize, data);
            // A memory resource must be told the size it handed out, which is the old capacity and
            // not the number of entries in use.
            memory.deallocate(mData, mCapacity * sizeof(FbxObject*), alignof(FbxObject*));
        }
        mData = data;
        mCapacity = grown;
    }
    mData[mSize++] = object;
}

// From the back: removing costs what lies behind the entry, so a search from the back costs no
// more, and cutting the latest connections first (as a document's teardown does) is constant.
bool FbxObject::ConnectionList::RemoveLast(const FbxObject* object) {
    // The test comes before the decrement takes effect, so the unsigned index visits mSize - 1
    // down to 0 and the loop ends there: with three entries it sees 2, 1, 0.
    for (std::uint32_t i = mSize; i-- > 0;)
        if (mData[i] == object) {
            // Closes the gap and keeps the order of the rest: removing B from A, B, C, D leaves A,
            // C, D. The ranges overlap, which std::copy allows because the target starts before
            // the source.
            std::copy(mData + i + 1, mData + mSize, mData + i);
            --mSize;
            return true;
        }
    return false;
}

// Must get the same memory resource that Add was given. The list is left empty with no capacity,
// so a second call does nothing and Add can start over.
void FbxObject::ConnectionList::Release(std::pmr::memory_resource& memory) {
    if (mData)
        memory.deallocate(mData, mCapacity * sizeof(FbxObject*), alignof(FbxObject*));
    mData = nullptr;
    mSize = mCapacity = 0;
}

// The property store is made first, since RootProperty is a handle into it and becomes the parent
// of properties created on the object.
FbxObject::FbxObject(FbxManager& manager, const char* name)
    : mManager(&manager), mProperties(detail::PropertyStore::Make(this, manager.GetObjectMemory())) {
    mName = CopyName(*manager.GetObjectMemory(), name);
    RootProperty = FbxProperty(FbxPropertyHandle(mProperties.get(), detail::kRoot));
}

// A null name becomes an empty string with an allocation of one byte, so mName is never null and
// FreeName needs no check.
char* FbxObject::CopyName(std::pmr::memory_resource& memory, const char* name) {
    const size_t length = name ? std::strlen(name) : 0;
    auto* copy = static_cast<char*>(memory.allocate(length + 1, 1));
    if (length)
        std::memcpy(copy, name, length);
    copy[length] = '\0';
    return copy;
}

// The size is worked out again from the text, 5 bytes for "Cube", so a stored name must never be
// shortened or lengthened in place.
void FbxObject::FreeName(std::pmr::memory_resource& memory, char* name) {
    memory.deallocate(name, std::strlen(name) + 1, 1);
}

void FbxObject::SetName(const char* name) {
    // Copy before freeing: the argument may point into the current name, and if the allocation
    // throws the old name is still there.
    char* copy = CopyName(*mManager->GetObjectMemory(), name);
    FreeName(*mManager->GetObjectMemory(), mName);
    mName = copy;
}

FbxObject::~FbxObject() {
    FreeName(*mManager->GetObjectMemory(), mName);
    mSrcObjects.Release(*mManager->GetObjectMemory());
    mDstObjects.Release(*mManager->GetObjectMemory());
    // The cursors exist only if a criteria query met a long list. They were built with placement
    // new, so the destructor call and the return of the memory are two separate steps.
    if (mCursors) {
        mCursors->~Cursors();
        mManager->GetObjectMemory()->deallocate(mCursors, sizeof(Cursors), alignof(Cursors));
    }
}

int FbxObject::DeclareProperties(detail::PropertyTemplateCache& declarations) {
    return mProperties->Declare(declarations.For(*mProperties->tmpl));
}

// Binds members to consecutive indices from first on. A null entry still uses up its index: with
// first = 5 and the list a, null, b, a gets 5 and b gets 7.
void FbxObject::BindProperties(int first, std::initializer_list<FbxProperty*> members) {
    int index = first;
    for (FbxProperty* member : members) {
        if (member)
            *member = FbxProperty(FbxPropertyHandle(mProperties.get(), index));
        ++index;
    }
}

// Only the document is taken over here; no connection to the container itself is made. A container
// that is no document and belongs to none leaves the object without a document too.
void FbxObject::ConstructObject(FbxObject* container) {
    if (!container)
        return;
    FbxDocument* document = container->Is<FbxDocument>() ? static_cast<FbxDocument*>(container) : container->mDocument;
    if (document)
        SetDocumentRecursive(document);
}

FbxScene* FbxObject::GetScene() const {
    if (Is<FbxScene>())
        return const_cast<FbxScene*>(static_cast<const FbxScene*>(this));
    // An object whose document is not a scene has no scene.
    return FbxCast<FbxScene>(mDocument);
}

// A document answers with itself, not with the document it may be part of; code that needs the
// latter reads mDocument directly.
FbxDocument* FbxObject::GetDocument() const {
    if (Is<FbxDocument>())
        return const_cast<FbxDocument*>(static_cast<const FbxDocument*>(this));
    return mDocument;
}

void FbxObject::SetDocumentRecursive(FbxDocument* document) {
    // Joining a document makes the object one of its members, and with it everything the object
    // draws on (its sources and the sources of its properties), as a scene takes in what its
    // nodes are connected to.
    auto join = [document](FbxObject* object) {
        // Nested documents stay out, and so does the target document when the walk comes back to
        // it through a cycle.
        if (object->mDocument == document || object == document || object->Is<FbxDocument>())
            return false;
        object->mDocument = document;
        // ConnectSrcObject on a document has made this connection already before it gets here;
        // adding it again would leave a duplicate in both lists.
        if (!document->IsConnectedSrcObject(object)) {
            document->mSrcObjects.Add(*document->mManager->GetObjectMemory(), object);
            object->mDstObjects.Add(*object->mManager->GetObjectMemory(), document);
            document->ConnectionsChanged();
            object->ConnectionsChanged();
        }
        return true;
    };
    // Depth first, sources before the sources of properties, with a stack of its own: what an
    // object draws on can be a hierarchy far deeper than the thread's stack. Joining changes only
    // the document's lists and those of the objects that join, never an object's sources, so
    // they are walked in place (by index, to be safe all the same).
    struct Visit {
        // The three positions record how far the walk has come in this object's sources, so that
        // it resumes there once a source's own branch is finished.
        FbxObject* object;
        size_t source = 0;
        size_t property = 0;
        size_t propertySource = 0;
    };
    std::vector<Visit> stack;
    if (join(this))
        stack.push_back({this});
    while (!stack.empty()) {
        Visit& visit = stack.back();
        FbxObject* const object = visit.object;
        FbxObject* next = nullptr;
        // Sources that already have a document are passed over. As joining sets mDocument, this
        // also ends the walk on cycles and on sources shared by several objects.
        while (!next && visit.source < object->mSrcObjects.size())
            if (FbxObject* src = object->mSrcObjects[visit.source++]; !src->mDocument)
                next = src;
        while (!next && visit.property < object->mProperties->AllSources().size()) {
            const std::vector<FbxObject*>& sources = object->mProperties->AllSources()[visit.property].second;
            if (visit.propertySource < sources.size()) {
                if (FbxObject* src = sources[visit.propertySource++]; !src->mDocument)
                    next = src;
            } else {
                // This property's sources are used up, so go on to the next property and start at
                // its first source.
                ++visit.property;
                visit.propertySource = 0;
            }
        }
        // Pushing may move the stack's storage and leave visit dangling, so visit must not be used
        // after this point in the pass.
        if (!next)
            stack.pop_back();
        else if (join(next))
            stack.push_back({next});
    }
}

// The walk runs in the store p belongs to, whichever object the method is called on. An invalid p
// and the last property both give an invalid property, on which a loop can stop.
FbxProperty FbxObject::GetNextProperty(const FbxProperty& p) const {
    // Depth first over the whole tree, so compound children follow their compound.
    const FbxPropertyHandle h = p.GetPropertyHandle();
    if (!h.Valid())
        return FbxProperty();
    const int next = h.Store()->Next(h.Index());
    return next != detail::kNone ? FbxProperty(FbxPropertyHandle(h.Store(), next)) : FbxProperty();
}

// The connection type is ignored. Connecting twice succeeds without a change, which keeps the
// lists free of duplicates; null and the object itself are refused.
bool FbxObject::ConnectSrcObject(FbxObject* object, FbxConnection::EType) {
    if (!object || object == this)
        return false;
    if (IsConnectedSrcObject(object))
        return true;
    mSrcObjects.Add(*mManager->GetObjectMemory(), object);
    object->mDstObjects.Add(*object->mManager->GetObjectMemory(), this);
    mManager->NoteChange();
    ConnectionsChanged();
    object->ConnectionsChanged();
    // Runs after both lists are updated, so that the join finds an existing connection when this
    // object is itself the document.
    if (FbxDocument* document = GetDocument())
        if (!object->mDocument && !object->Is<FbxDocument>())
            object->SetDocumentRecursive(document);
    return true;
}

bool FbxObject::ConnectDstObject(FbxObject* object, FbxConnection::EType type) {
    return object ? object->ConnectSrcObject(this, type) : false;
}

bool FbxObject::DisconnectSrcObject(FbxObject* object) {
    if (!object || !mSrcObjects.RemoveLast(object))
        return false;
    object->mDstObjects.RemoveLast(this);
    mManager->NoteChange();
    ConnectionsChanged();
    object->ConnectionsChanged();
    // Cutting an object from its document also ends its membership. Cutting it from another object
    // leaves the document as it is.
    if (object->mDocument == this)
        object->mDocument = nullptr;
    return true;
}

bool FbxObject::DisconnectDstObject(FbxObject* object) {
    return object ? object->DisconnectSrcObject(this) : false;
}

bool FbxObject::DisconnectAllSrcObject() {
    // Each pass removes the last entry, so the loop ends and no entries have to be moved in this
    // list.
    while (!mSrcObjects.empty())
        DisconnectSrcObject(mSrcObjects.back());
    return true;
}

bool FbxObject::DisconnectAllDstObject() {
    // The call goes through the other object, which takes this one out of both lists. It ends only
    // because each entry here has its counterpart in the other object's sources.
    while (!mDstObjects.empty())
        mDstObjects.back()->DisconnectSrcObject(this);
    return true;
}

// A connection is in both objects' lists: the shorter one answers (a scene has every object as a
// source, while an object has few destinations).
bool FbxObject::IsConnectedSrcObject(const FbxObject* object) const {
    if (object == nullptr)
        return false;
    if (object->mDstObjects.size() < mSrcObjects.size())
        return std::find(object->mDstObjects.begin(), object->mDstObjects.end(), this) != object->mDstObjects.end();
    return std::find(mSrcObjects.begin(), mSrcObjects.end(), object) != mSrcObjects.end();
}

bool FbxObject::IsConnectedDstObject(const FbxObject* object) const {
    return object != nullptr && object->IsConnectedSrcObject(this);
}

FbxObject* FbxObject::GetSrcObject(int index) const {
    return index >= 0 && index < GetSrcObjectCount() ? mSrcObjects[static_cast<size_t>(index)] : nullptr;
}

namespace {
// Lists up to this long are scanned from their start: a walk over one by index costs no more
// than a few steps per entry.
constexpr size_t kScannedList = 8;
} // namespace

// Expects one of this object's own two lists, as it tells them apart by address. Null means the
// list is scanned without a cursor. The cursors are made on first need, even from const queries.
FbxObject::CriteriaCursor* FbxObject::CursorFor(const ConnectionList& list) const {
    if (list.size() <= kScannedList)
        return nullptr;
    if (!mCursors) {
        std::pmr::memory_resource* memory = mManager->GetObjectMemory();
        mCursors = ::new (memory->allocate(sizeof(Cursors), alignof(Cursors))) Cursors();
    }
    return &list == &mSrcObjects ? &mCursors->src : &mCursors->dst;
}

FbxObject* FbxObject::FindByCriteria(const ConnectionList& list, CriteriaCursor* cursor, const FbxCriteria& criteria,
                                     int index) {
    if (index < 0)
        return nullptr;
    int k = 0;
    size_t position = 0;
    // The cursor says that match number index lies at position, or no earlier than it. With
    // matches at positions 0, 3 and 7, a request for match 2 after match 1 starts at position 3
    // with k = 1 and returns position 7. A request for an earlier match starts from the front.
    if (cursor && cursor->valid && cursor->criteria == criteria && cursor->index <= index) {
        k = cursor->index;
        position = cursor->position;
    }
    for (; position < list.size(); ++position) {
        if (!criteria.IsValid(list[position]))
            continue;
        if (k == index) {
            if (cursor) {
                // A count kept for other criteria would be wrong for these, so it goes back to -1,
                // meaning not known.
                if (!(cursor->valid && cursor->criteria == criteria))
                    cursor->count = -1;
                cursor->valid = true;
                cursor->criteria = criteria;
                cursor->index = k;
                cursor->position = position;
            }
            return list[position];
        }
        ++k;
    }
    return nullptr;
}

int FbxObject::CountByCriteria(const ConnectionList& list, CriteriaCursor* cursor, const FbxCriteria& criteria) {
    if (cursor && cursor->valid && cursor->criteria == criteria && cursor->count >= 0)
        return cursor->count;
    int count = static_cast<int>(
        std::count_if(list.begin(), list.end(), [&](const FbxObject* o) { return criteria.IsValid(o); }));
    if (!cursor)
        return count;
    // Position 0 with no match passed is a correct start for any criteria, even if the first entry
    // does not match. For unchanged criteria the cursor keeps its place and only gains the count.
    if (!(cursor->valid && cursor->criteria == criteria)) {
        *cursor = CriteriaCursor();
        cursor->criteria = criteria;
        cursor->valid = true;
        cursor->index = 0;
        cursor->position = 0;
    }
    cursor->count = count;
    return count;
}

int FbxObject::GetSrcObjectCount(const FbxCriteria& criteria) const {
    return CountByCriteria(mSrcObjects, CursorFor(mSrcObjects), criteria);
}

FbxObject* FbxObject::GetSrcObject(const FbxCriteria& criteria, int index) const {
    return FindByCriteria(mSrcObjects, CursorFor(mSrcObjects), criteria, index);
}

FbxObject* FbxObject::GetDstObject(int index) const {
    return index >= 0 && index < GetDstObjectCount() ? mDstObjects[static_cast<size_t>(index)] : nullptr;
}

int FbxObject::GetDstObjectCount(const FbxCriteria& criteria) const {
    return CountByCriteria(mDstObjects, CursorFor(mDstObjects), criteria);
}

FbxObject* FbxObject::GetDstObject(const FbxCriteria& criteria, int index) const {
    return FindByCriteria(mDstObjects, CursorFor(mDstObjects), criteria, index);
}

int FbxObject::GetDstPropertyCount() const {
    return static_cast<int>(mProperties->DstProperties().size());
}

FbxProperty FbxObject::GetDstProperty(int index) const {
    return index >= 0 && index < GetDstPropertyCount()
               ? FbxProperty(mProperties->DstProperties()[static_cast<size_t>(index)])
               : FbxProperty();
}

void FbxObject::Destroy(bool recursive) {
    // Kept in a local because the object must not be touched once Release has been called on it.
    FbxManager* manager = mManager;
    if (manager->mTearingDown)
        return;
    // Collected up front, since cutting the connections below empties mSrcObjects. Documents among
    // the sources are never destroyed along with the object.
    std::vector<FbxObject*> sources;
    if (recursive)
        for (FbxObject* o : mSrcObjects)
            if (!o->Is<FbxDocument>())
                sources.push_back(o);
    // Runs while all connections are still in place.
    DestructObject();
    // Cut every connection, both ways, on objects and on properties.
    while (!mProperties->DstProperties().empty())
        FbxProperty(mProperties->DstProperties().back()).DisconnectSrcObject(this);
    while (!mProperties->AllSources().empty()) {
        // Calling back() on an empty list is undefined, so an entry without sources is dropped by
        // its index instead of being disconnected.
        const auto& p = mProperties->AllSources().back();
        if (p.second.empty())
            mProperties->RemoveSource(p.first, nullptr);
        else
            FbxProperty(FbxPropertyHandle(mProperties.get(), p.first)).DisconnectSrcObject(p.second.back());
    }
    DisconnectAllDstObject();
    DisconnectAllSrcObject();
    manager->Release(this);
    for (FbxObject* o : sources)
        if (o->GetDstObjectCount() == 0 && o->GetDstPropertyCount() == 0)
            o->Destroy(true);
}

} // namespace fbxsdk
