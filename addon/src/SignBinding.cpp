// Entry points of sign.node: registration with the host and the JavaScript function.

#include "CRequestSigner.h"

#include <nan.h>
#include <node.h>

namespace {

// sign(params, key) -> string
//
//   params  converted to an object; each own enumerable string-keyed property is signed
//           with its value converted to a string (123 and "123" sign alike).
//   key     converted to a string; its UTF-8 bytes up to the first zero byte key the cipher.
//   Arguments beyond the second are ignored.
//
// Returns the signature: 32 lowercase hexadecimal digits.
// Throws TypeError "Wrong number of arguments" with fewer than two arguments; lets any
// exception of the conversions (null params, a throwing toString or getter) through; throws
// Error when the host's OpenSSL offers no MD5.
NAN_METHOD(Sign)
{
    if (info.Length() < 2) {
        Nan::ThrowTypeError("Wrong number of arguments");
        return;
    }
    v8::Local<v8::Object> params;
    v8::Local<v8::String> key;
    v8::Local<v8::Array> names;
    if (!Nan::To<v8::Object>(info[0]).ToLocal(&params) || !Nan::To<v8::String>(info[1]).ToLocal(&key)
        || !Nan::GetOwnPropertyNames(params).ToLocal(&names)) {
        return;
    }
    CRequestSigner signer;
    for (uint32_t i = 0; i < names->Length(); ++i) {
        v8::Local<v8::Value> name;
        v8::Local<v8::String> nameText;
        v8::Local<v8::Value> value;
        v8::Local<v8::String> valueText;
        if (!Nan::Get(names, i).ToLocal(&name) || !Nan::To<v8::String>(name).ToLocal(&nameText)
            || !Nan::Get(params, name).ToLocal(&value) || !Nan::To<v8::String>(value).ToLocal(&valueText)) {
            return;
        }
        Nan::Utf8String nameUtf8(nameText);
        Nan::Utf8String valueUtf8(valueText);
        signer.Add(std::string(*nameUtf8, nameUtf8.length()), std::string(*valueUtf8, valueUtf8.length()));
    }
    Nan::Utf8String keyUtf8(key);
    const auto signature = signer.Sign(std::string_view(*keyUtf8, keyUtf8.length()));
    if (!signature) {
        Nan::ThrowError("MD5 is not available in this Node.js");
        return;
    }
    info.GetReturnValue().Set(Nan::New(*signature).ToLocalChecked());
}

void InitBinding(v8::Local<v8::Object> exports, v8::Local<v8::Value>, void*)
{
    Nan::HandleScope scope;
    Nan::Set(exports, Nan::New("sign").ToLocalChecked(),
             Nan::GetFunction(Nan::New<v8::FunctionTemplate>(Sign)).ToLocalChecked());
}

// The host takes the module from this record while it dlopen()s the file; the ABI
// version must be the one of the headers we build against or the host refuses to load us.
node::node_module g_module = {
    NODE_MODULE_VERSION,  // nm_version
    0,                    // nm_flags
    nullptr,              // nm_dso_handle, filled in by the host
    __FILE__,             // nm_filename
    InitBinding,          // nm_register_func
    nullptr,              // nm_context_register_func
    "binding",            // nm_modname
    nullptr,              // nm_priv
    nullptr,              // nm_link
};

__attribute__((constructor)) void RegisterBinding()
{
    node::node_module_register(&g_module);
}

}  // namespace
