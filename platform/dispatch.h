#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/automation.h"
#include "platform/com_object.h"
#include "platform/type_library.h"

namespace platform {

inline constexpr Guid kIidDispatch = GuidLiteral("00020400-0000-0000-C000-000000000046");

// Standard dispatch ids the controls use.
inline constexpr DispId kDispIdUnknown = -1;
inline constexpr DispId kDispIdAboutBox = -552;

// How a member is invoked (the automation flags).
namespace invoke_flags {
inline constexpr uint16_t kMethod = 0x1;
inline constexpr uint16_t kPropertyGet = 0x2;
inline constexpr uint16_t kPropertyPut = 0x4;
inline constexpr uint16_t kPropertyPutRef = 0x8;
}  // namespace invoke_flags

// Late-bound calls by dispatch id: how a host drives a control and how a control fires events
// into a host's sink.
class Dispatch : public Unknown {
  public:
    // The description of this dispatch interface in its type library; null when it has none.
    virtual const TypeDescription* GetTypeInfo() = 0;
    // The dispatch id of a member name (any case); kUnknownName and kDispIdUnknown otherwise.
    virtual HResult GetIdOfName(std::string_view name, DispId* id) = 0;
    // Calls member `id`. `arguments` are in the order of the parameters (first parameter
    // first). Each argument is converted to its parameter's type with ChangeType. Answers:
    // kMemberNotFound for an unknown id or a property put on a method; kBadParameterCount for a
    // wrong count; kTypeMismatch or kOverflow for an argument that does not convert, with its
    // index in *argumentError when that pointer is given; else what the member answers. The
    // member's result goes to *result when given (empty for a method without one).
    virtual HResult Invoke(DispId id, uint16_t flags, std::span<const Variant> arguments,
                           Variant* result, uint32_t* argumentError) = 0;

  protected:
    ~Dispatch() = default;
};

// A dispatch map: the table that binds each dispatch id of an interface to a member function
// of the class that implements it, with the parameter and result types taken from the
// function's C++ signature. A test holds the maps against the type library.
namespace dispatch_detail {

template <typename T>
struct Automation;
template <>
struct Automation<void> {
    static constexpr VarType kType = VarType::Void;
};
template <>
struct Automation<int16_t> {
    static constexpr VarType kType = VarType::Short;
    static int16_t From(const Variant& v) { return v.AsShort(); }
    static Variant To(int16_t v) { return Variant::Short(v); }
};
template <>
struct Automation<int32_t> {
    static constexpr VarType kType = VarType::Long;
    static int32_t From(const Variant& v) { return v.AsLong(); }
    static Variant To(int32_t v) { return Variant::Long(v); }
};
template <>
struct Automation<float> {
    static constexpr VarType kType = VarType::Float;
    static float From(const Variant& v) { return v.AsFloat(); }
    static Variant To(float v) { return Variant::Float(v); }
};
template <>
struct Automation<double> {
    static constexpr VarType kType = VarType::Double;
    static double From(const Variant& v) { return v.AsDouble(); }
    static Variant To(double v) { return Variant::Double(v); }
};
template <>
struct Automation<std::string> {
    static constexpr VarType kType = VarType::String;
    static const std::string& From(const Variant& v) { return v.AsString(); }
    static Variant To(std::string v) { return Variant::String(std::move(v)); }
};

template <typename>
struct MethodTraits;
template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Arguments = std::tuple<std::remove_cvref_t<A>...>;
    static constexpr std::array<VarType, sizeof...(A)> kParameters = {
        Automation<std::remove_cvref_t<A>>::kType...};
};

template <auto Method, size_t... I>
void CallMember(typename MethodTraits<decltype(Method)>::Class& object, const Variant* arguments,
                Variant* result, std::index_sequence<I...>) {
    using Traits = MethodTraits<decltype(Method)>;
    using Result = typename Traits::Result;
    if constexpr (std::is_void_v<Result>) {
        (object.*Method)(
            Automation<std::tuple_element_t<I, typename Traits::Arguments>>::From(arguments[I])...);
        *result = Variant();
    } else {
        *result = Automation<Result>::To(
            (object.*Method)(Automation<std::tuple_element_t<I, typename Traits::Arguments>>::From(
                arguments[I])...));
    }
}

}  // namespace dispatch_detail

inline constexpr size_t kMaxDispatchParameters = 4;

template <typename T>
struct DispatchEntry {
    DispId id;
    VarType result;
    std::array<VarType, kMaxDispatchParameters> parameters;
    size_t parameterCount;
    // Calls the member with arguments already converted to the parameter types.
    void (*call)(T& object, const Variant* arguments, Variant* result);
};

// The entry of member function `Method` (of the class of the map) under dispatch id `id`.
template <auto Method>
constexpr auto DispatchMethod(DispId id) {
    using Traits = dispatch_detail::MethodTraits<decltype(Method)>;
    using Class = typename Traits::Class;
    static_assert(Traits::kParameters.size() <= kMaxDispatchParameters);
    DispatchEntry<Class> entry{};
    entry.id = id;
    entry.result = dispatch_detail::Automation<typename Traits::Result>::kType;
    for (size_t i = 0; i < Traits::kParameters.size(); ++i)
        entry.parameters[i] = Traits::kParameters[i];
    entry.parameterCount = Traits::kParameters.size();
    entry.call = [](Class& object, const Variant* arguments, Variant* result) {
        dispatch_detail::CallMember<Method>(object, arguments, result,
                                            std::make_index_sequence<Traits::kParameters.size()>{});
    };
    return entry;
}

// Checks `flags` and `arguments` against a method's parameters and converts each argument into
// `converted`, as Dispatch::Invoke describes.
HResult CheckArguments(const VarType* parameters, size_t parameterCount, uint16_t flags,
                       std::span<const Variant> arguments, Variant* converted,
                       uint32_t* argumentError);

template <typename T>
HResult InvokeFromMap(std::span<const DispatchEntry<T>> map, T& object, DispId id, uint16_t flags,
                      std::span<const Variant> arguments, Variant* result,
                      uint32_t* argumentError) {
    for (const DispatchEntry<T>& entry : map) {
        if (entry.id != id)
            continue;
        std::array<Variant, kMaxDispatchParameters> converted;
        const HResult checked = CheckArguments(entry.parameters.data(), entry.parameterCount, flags,
                                               arguments, converted.data(), argumentError);
        if (Failed(checked))
            return checked;
        Variant answer;
        entry.call(object, converted.data(), &answer);
        if (result != nullptr)
            *result = std::move(answer);
        return kOk;
    }
    return kMemberNotFound;
}

}  // namespace platform
