/*
 * Converts process messages to and from single lines of JSON. Parse checks the outer shape of the
 * object before it creates a message, then fills the argument list through SetArgument; Format
 * walks the list through GetArgument. Arguments are flat, so nested arrays and objects are refused
 * on input.
 */
#include "MessageJson.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace cef_impl {
namespace {

using nlohmann::json;

void SetArgument(CefListValue& list, std::size_t index, const json& value) {
    switch (value.type()) {
    case json::value_t::null:
        list.SetNull(index);
        return;
    case json::value_t::boolean:
        list.SetBool(index, value.get<bool>());
        return;
    case json::value_t::number_integer:
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each
    // kind is compared in its own type: 2147483647 stays an int and 2147483648 becomes a double.
    // Read as int64_t, 18446744073709551615 would turn into -1 and pass for an int.
    case json::value_t::number_unsigned: {
        // List values hold 32-bit ints; other integers become doubles, as in a script.
        if (value.is_number_unsigned() ? value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                                       : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                             value.get<std::int64_t>() <= std::numeric_limits<int>::max())
            list.SetInt(index, static_cast<int>(value.get<std::int64_t>()));
        else
            list.SetDouble(index, value.get<double>());
        return;
    }
    case json::value_t::number_float:
        list.SetDouble(index, value.get<double>());
        return;
    case json::value_t::string:
        list.SetString(index, CefString(value.get_ref<const std::string&>()));
        return;
    // Arrays and objects land here. The throw abandons a half-filled message, whose reference
    // Parse drops on unwinding.
    default:
        throw std::invalid_argument("argument " + std::to_string(index) + " is an " + value.type_name() +
                                    "; arguments are null, booleans, numbers or strings");
    }
}

nlohmann::ordered_json GetArgument(CefListValue& list, std::size_t index) {
    switch (list.GetType(index)) {
    case VTYPE_BOOL:
        return list.GetBool(index);
    case VTYPE_INT:
        return list.GetInt(index);
    case VTYPE_DOUBLE:
        return list.GetDouble(index);
    case VTYPE_STRING:
        return list.GetString(index).ToString();
    // Nulls come this way and are written as JSON null.
    default:
        return nullptr;
    }
}

} // namespace

scoped_refptr<CefProcessMessage> MessageJson::Parse(const std::string& line) {
    // The false argument turns the parser's exceptions off, so a syntax error gives a discarded
    // value. It can then be reported as std::invalid_argument like the other errors; the library's
    // own parse_error does not derive from that type.
    const json input = json::parse(line, nullptr, false);
    if (input.is_discarded())
        throw std::invalid_argument("not valid JSON");
    if (!input.is_object())
        throw std::invalid_argument("not a JSON object");
    for (const auto& item : input.items()) {
        if (item.key() != "name" && item.key() != "args")
            throw std::invalid_argument("unknown key \"" + item.key() + "\"");
    }
    const auto name = input.find("name");
    if (name == input.end() || !name->is_string())
        throw std::invalid_argument("\"name\" must be a string");
    const auto args = input.find("args");
    if (args != input.end() && !args->is_array())
        throw std::invalid_argument("\"args\" must be an array");

    scoped_refptr<CefProcessMessage> message = CefProcessMessage::Create(name->get_ref<const std::string&>());
    // A message without "args" keeps the empty list it was created with.
    if (args != input.end()) {
        const scoped_refptr<CefListValue> list = message->GetArgumentList();
        for (std::size_t i = 0; i < args->size(); ++i)
            SetArgument(*list, i, (*args)[i]);
    }
    return message;
}

std::string MessageJson::Format(cef_process_id_t target, CefProcessMessage& message) {
    // ordered_json writes keys in the order they are added: name, args, target. Plain json would
    // sort them.
    nlohmann::ordered_json output;
    output["name"] = message.GetName().ToString();
    // Set before the loop so that an empty list is written as [] and not left out.
    output["args"] = nlohmann::ordered_json::array();
    const scoped_refptr<CefListValue> list = message.GetArgumentList();
    for (std::size_t i = 0; list && i < list->GetSize(); ++i)
        output["args"].push_back(GetArgument(*list, i));
    output["target"] = static_cast<int>(target);
    // An indent of -1 keeps everything on one line, as the one-message-per-line output needs; the
    // replace handler substitutes invalid UTF-8 instead of throwing.
    return output.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace cef_impl
