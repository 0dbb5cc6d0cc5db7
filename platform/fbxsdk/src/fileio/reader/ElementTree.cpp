#include "ElementTree.h"

#include "Inflater.h"
#include "ReaderLimits.h"
#include "TextNumber.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>

namespace fbxsdk::reader {

namespace {

// Conversions that never overflow: out-of-range values are clamped, NaN becomes 0 for integers.
template <class T> T FromReal(double v) {
    if constexpr (std::is_floating_point_v<T>) {
        if constexpr (sizeof(T) < sizeof(double)) {
            if (v > std::numeric_limits<T>::max())
                return std::numeric_limits<T>::infinity();
            if (v < -std::numeric_limits<T>::max())
                return -std::numeric_limits<T>::infinity();
        }
        return static_cast<T>(v);
    } else {
        if (std::isnan(v))
            return 0;
        if (v <= static_cast<double>(std::numeric_limits<T>::min()))
            return std::numeric_limits<T>::min();
        if (v >= static_cast<double>(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return static_cast<T>(v);
    }
}

template <class T> T FromInt(std::int64_t v) {
    if constexpr (std::is_floating_point_v<T> || sizeof(T) == sizeof(std::int64_t)) {
        return static_cast<T>(v);
    } else {
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()))
            return std::numeric_limits<T>::min();
        if (v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return static_cast<T>(v);
    }
}

size_t ArrayElementSize(char type) {
    switch (type) {
    case 'd':
    case 'l':
        return 8;
    case 'f':
    case 'i':
        return 4;
    default:
        return 1;
    }
}

// The binary array code whose elements are stored exactly like T.
template <class T> bool SameLayout(char type) {
    if constexpr (std::is_same_v<T, double>)
        return type == 'd';
    else if constexpr (std::is_same_v<T, float>)
        return type == 'f';
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return type == 'l';
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return type == 'i';
    else
        return type == 'b' || type == 'c';
}

template <class S, class T> void ConvertElements(const char* src, size_t count, T* out) {
    for (size_t k = 0; k < count; ++k) {
        S s;
        std::memcpy(&s, src + k * sizeof(S), sizeof(S));
        if constexpr (std::is_floating_point_v<S>)
            out[k] = FromReal<T>(s);
        else
            out[k] = FromInt<T>(static_cast<std::int64_t>(s));
    }
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool Value::IsArray() const {
    switch (type) {
    case 'f':
    case 'd':
    case 'l':
    case 'i':
    case 'b':
    case 'c':
    case 'a':
        return true;
    default:
        return false;
    }
}

bool Value::IsNumber() const {
    switch (type) {
    case 'C':
    case 'B':
    case 'Z':
    case 'Y':
    case 'I':
    case 'L':
    case 'F':
    case 'D':
        return true;
    default:
        return false;
    }
}

std::int64_t Value::AsInt64() const {
    if (type == 'F' || type == 'D')
        return FromReal<std::int64_t>(u.d);
    return IsNumber() ? u.i : 0;
}

double Value::AsDouble() const {
    if (type == 'F' || type == 'D')
        return u.d;
    return IsNumber() ? static_cast<double>(u.i) : 0.0;
}

ElementTree::ElementTree() {
    mElements.emplace_back();
}

ElementTree::~ElementTree() = default;

void ElementTree::Reset(std::vector<char> bytes, Format format) {
    mBytes = std::move(bytes);
    mFormat = format;
    mVersion = 0;
    mElements.clear();
    mElements.emplace_back();
    mValues.clear();
    mTexts.clear();
}

std::uint32_t ElementTree::AddElement(std::uint32_t parent, const char* name, std::uint32_t nameSize,
                                      std::uint64_t position) {
    if (mElements.size() >= kMaxElements)
        return kNoElement;
    const std::uint32_t index = static_cast<std::uint32_t>(mElements.size());
    Element e;
    e.name = name;
    e.nameSize = nameSize;
    e.firstValue = static_cast<std::uint32_t>(mValues.size());
    e.position = position;
    mElements.push_back(e);
    Element& p = mElements[parent];
    if (p.lastChild == kNoElement)
        p.firstChild = index;
    else
        mElements[p.lastChild].nextSibling = index;
    p.lastChild = index;
    ++p.childCount;
    return index;
}

bool ElementTree::AddValue(std::uint32_t element, const Value& value) {
    if (mValues.size() >= kMaxValues)
        return false;
    mValues.push_back(value);
    ++mElements[element].valueCount;
    return true;
}

const char* ElementTree::StoreText(std::string text) {
    mTexts.push_back(std::move(text));
    return mTexts.back().data();
}

const Element* ElementTree::FindChild(const Element& parent, std::string_view name, int instance) const {
    if (instance < 0)
        return nullptr;
    for (const Element& child : Children(parent))
        if (child.Name() == name && instance-- == 0)
            return &child;
    return nullptr;
}

int ElementTree::CountChildren(const Element& parent, std::string_view name) const {
    int n = 0;
    for (const Element& child : Children(parent))
        if (child.Name() == name)
            ++n;
    return n;
}

template <class T> bool ElementTree::ReadArray(const Value& value, std::vector<T>& out, std::string& error) const {
    out.clear();
    if (value.type == 'a')
        return ReadTextArray(value, out, error);
    if (!value.IsArray()) {
        error = "the value is not an array";
        return false;
    }
    return ReadBinaryArray(value, out, error);
}

template <class T>
bool ElementTree::ReadBinaryArray(const Value& value, std::vector<T>& out, std::string& error) const {
    const size_t count = value.count;
    if (count == 0)
        return true;
    if (SameLayout<T>(value.type)) {
        // Straight into the result.
        out.resize(count);
        const size_t bytes = count * sizeof(T);
        if (value.encoding == 0) {
            std::memcpy(out.data(), value.u.p, bytes);
            return true;
        }
        Inflater inflater;
        if (!inflater.InflateExact(value.u.p, static_cast<size_t>(value.size), out.data(), bytes, error)) {
            out.clear();
            return false;
        }
        return true;
    }
    out.reserve(count);
    const bool ok = ReadArrayPieces<T>(
        value, 1, [&out](const T* v, size_t n) { out.insert(out.end(), v, v + n); }, error);
    if (!ok)
        out.clear();
    return ok;
}

namespace {

template <class T> void ConvertPiece(char type, const char* src, size_t n, T* dst) {
    switch (type) {
    case 'd':
        ConvertElements<double>(src, n, dst);
        break;
    case 'f':
        ConvertElements<float>(src, n, dst);
        break;
    case 'l':
        ConvertElements<std::int64_t>(src, n, dst);
        break;
    case 'i':
        ConvertElements<std::int32_t>(src, n, dst);
        break;
    default:
        ConvertElements<std::uint8_t>(src, n, dst);
        break;
    }
}

// Inflates a large array on a thread of its own, a few pieces ahead of the caller, which converts
// and delivers them meanwhile: the two halves of the work overlap.
class PipelinedInflate {
public:
    static constexpr size_t kSlots = 4;

    PipelinedInflate(const Value& value, size_t pieceElements, size_t elementSize)
        : mValue(value), mPiece(pieceElements), mElementSize(elementSize) {
        for (auto& slot : mSlots)
            slot.data.resize(pieceElements * elementSize);
    }
    ~PipelinedInflate() { Stop(); }

    // Starts the inflating thread; false when no thread can be had.
    bool Start() {
        try {
            mThread = std::thread([this] { Produce(); });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    // Calls deliver(bytes, elements) for each piece in order; false with the inflater's reason.
    template <class Deliver> bool Run(Deliver deliver, std::string& error) {
        const size_t count = mValue.count;
        for (size_t first = 0, k = 0; first < count; first += mPiece, ++k) {
            Slot& slot = mSlots[k % kSlots];
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mChanged.wait(lock, [&] { return slot.full || mFailed; });
                if (!slot.full)
                    break; // the producer failed before this piece
            }
            deliver(reinterpret_cast<const char*>(slot.data.data()), slot.elements);
            {
                std::lock_guard<std::mutex> lock(mMutex);
                slot.full = false;
            }
            mChanged.notify_all();
        }
        Stop();
        if (mFailed) {
            error = mError;
            return false;
        }
        return true;
    }

private:
    struct Slot {
        std::vector<unsigned char> data;
        size_t elements = 0;
        bool full = false;
    };

    void Produce() {
        Inflater inflater;
        std::string error;
        const size_t count = mValue.count;
        bool ok = inflater.Start(mValue.u.p, static_cast<size_t>(mValue.size), count * mElementSize, error);
        for (size_t first = 0, k = 0; ok && first < count; first += mPiece, ++k) {
            Slot& slot = mSlots[k % kSlots];
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mChanged.wait(lock, [&] { return !slot.full || mStop; });
                if (mStop)
                    return;
            }
            const size_t n = std::min(mPiece, count - first);
            ok = inflater.Next(slot.data.data(), n * mElementSize, error) &&
                 (first + n < count || inflater.Finish(error));
            if (ok) {
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    slot.elements = n;
                    slot.full = true;
                }
                mChanged.notify_all();
            }
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (!ok) {
            mFailed = true;
            mError = error;
        }
        mChanged.notify_all();
    }

    void Stop() {
        if (!mThread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mChanged.notify_all();
        mThread.join();
    }

    const Value& mValue;
    const size_t mPiece;
    const size_t mElementSize;
    Slot mSlots[kSlots];
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mStop = false;
    bool mFailed = false;
    std::string mError;
    std::thread mThread;
};

// Compressed arrays from this size on (inflated) are inflated ahead on a thread of their own.
constexpr std::uint64_t kPipelineBytes = std::uint64_t(8) << 20;

} // namespace

template <class T>
bool ElementTree::ReadArrayPieces(const Value& value, size_t tuple, const std::function<void(const T*, size_t)>& sink,
                                  std::string& error) const {
    if (tuple == 0)
        tuple = 1;
    // About 256 KB of stored elements per piece, whole tuples.
    const size_t perPiece = std::max<size_t>(tuple, (32768 / tuple) * tuple);
    std::vector<T> converted(perPiece);
    if (value.type == 'a') {
        std::vector<T> all;
        if (!ReadTextArray(value, all, error))
            return false;
        for (size_t first = 0; first < all.size(); first += perPiece)
            sink(all.data() + first, std::min(perPiece, all.size() - first));
        return true;
    }
    if (!value.IsArray()) {
        error = "the value is not an array";
        return false;
    }
    const size_t elementSize = ArrayElementSize(value.type);
    const size_t count = value.count;
    auto deliver = [&](const char* src, size_t n) {
        ConvertPiece(value.type, src, n, converted.data());
        sink(converted.data(), n);
    };
    if (value.encoding == 1 && count * elementSize >= kPipelineBytes) {
        PipelinedInflate pipeline(value, perPiece, elementSize);
        if (pipeline.Start())
            return pipeline.Run(deliver, error);
    }
    std::vector<unsigned char> raw(perPiece * elementSize);
    Inflater inflater;
    if (value.encoding == 1 && !inflater.Start(value.u.p, static_cast<size_t>(value.size), count * elementSize, error))
        return false;
    for (size_t first = 0; first < count; first += perPiece) {
        const size_t n = std::min(perPiece, count - first);
        if (value.encoding == 1) {
            if (!inflater.Next(raw.data(), n * elementSize, error))
                return false;
        } else {
            std::memcpy(raw.data(), value.u.p + first * elementSize, n * elementSize);
        }
        deliver(reinterpret_cast<const char*>(raw.data()), n);
    }
    return value.encoding != 1 || inflater.Finish(error);
}

template <class T> bool ElementTree::ReadTextArray(const Value& value, std::vector<T>& out, std::string& error) const {
    const char* p = value.u.p;
    const char* end = p + value.size;
    // Every value takes at least one character and a separator.
    if (value.count > value.size / 2 + 1) {
        error = "the text array declares " + std::to_string(value.count) + " values but cannot hold them";
        return false;
    }
    out.reserve(value.count);
    while (true) {
        while (p < end && (IsSpace(*p) || *p == ',' || *p == ';')) {
            if (*p == ';')
                while (p < end && *p != '\n')
                    ++p;
            else
                ++p;
        }
        if (p >= end)
            break;
        const char* start = p;
        while (p < end && IsNumberChar(*p))
            ++p;
        std::int64_t i = 0;
        double d = 0;
        const NumberKind kind = ParseTextNumber(start, p, i, d);
        if (kind == NumberKind::Invalid) {
            error = "the text array holds something that is not a number";
            out.clear();
            return false;
        }
        if (out.size() == value.count) {
            error = "the text array holds more than its declared " + std::to_string(value.count) + " values";
            out.clear();
            return false;
        }
        out.push_back(kind == NumberKind::Integer ? FromInt<T>(i) : FromReal<T>(d));
    }
    if (out.size() != value.count) {
        error = "the text array holds " + std::to_string(out.size()) + " values instead of its declared " +
                std::to_string(value.count);
        out.clear();
        return false;
    }
    return true;
}

template <class T>
bool ElementTree::ReadNumbers(const Element& element, std::vector<T>& out, std::string& error) const {
    out.clear();
    if (element.valueCount == 1 && mValues[element.firstValue].IsArray())
        return ReadArray(mValues[element.firstValue], out, error);
    out.reserve(element.valueCount);
    for (std::uint32_t k = 0; k < element.valueCount; ++k) {
        const Value& v = mValues[element.firstValue + k];
        if (!v.IsNumber()) {
            error = "'" + std::string(element.Name()) + "' holds a value that is not a number";
            out.clear();
            return false;
        }
        if (v.type == 'F' || v.type == 'D')
            out.push_back(FromReal<T>(v.u.d));
        else
            out.push_back(FromInt<T>(v.u.i));
    }
    return true;
}

#define FBXSDK_READER_INSTANTIATE(T)                                                                                   \
    template bool ElementTree::ReadArray<T>(const Value&, std::vector<T>&, std::string&) const;                        \
    template bool ElementTree::ReadNumbers<T>(const Element&, std::vector<T>&, std::string&) const;                    \
    template bool ElementTree::ReadArrayPieces<T>(const Value&, size_t, const std::function<void(const T*, size_t)>&,  \
                                                  std::string&) const;
FBXSDK_READER_INSTANTIATE(double)
FBXSDK_READER_INSTANTIATE(float)
FBXSDK_READER_INSTANTIATE(std::int32_t)
FBXSDK_READER_INSTANTIATE(std::int64_t)
FBXSDK_READER_INSTANTIATE(std::uint8_t)
#undef FBXSDK_READER_INSTANTIATE

} // namespace fbxsdk::reader
