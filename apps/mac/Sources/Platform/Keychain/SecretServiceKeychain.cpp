/*
 * Maps each keychain call to one synchronous libsecret call, with items found by the service and
 * account attributes of a shared schema. Failures go through fail(), which frees the GError and
 * throws.
 */
#include "Platform/Keychain/SecretServiceKeychain.hpp"

#include "Platform/Keychain/KeychainError.hpp"

#include <libsecret/secret.h>

#include <string>

namespace ostrel {

static const SecretSchema* schema()
{
    // Static because the callers get a pointer to it; the null name ends the attribute list.
    static const SecretSchema value = {
        "com.ostrel.desktop.Password",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &value;
}

// Takes over a GError and throws it in the keychain's words.
[[noreturn]] static void fail(const char* what, GError* error)
{
    // The text is copied out of the error before that is freed. A null error is allowed and gives
    // the fallback reason.
    std::string message = std::string("The keychain could not ") + what + " the secret: "
        + (error && error->message ? error->message : "the secret service did not answer") + ".";
    if (error)
        g_error_free(error);
    throw KeychainError(message);
}

std::optional<std::string> SecretServiceKeychain::read(std::string_view account)
{
    // A string_view need not end in a null character, which the C call needs, hence the copy.
    const std::string name(account);
    GError* error = nullptr;
    gchar* password = secret_password_lookup_sync(schema(), nullptr, &error,
        "service", std::string(service).c_str(), "account", name.c_str(), nullptr);
    // Tested before the password, since a null password without an error means only that no item
    // matched.
    if (error)
        fail("read", error);
    if (!password)
        return std::nullopt;
    std::string secret(password);
    // The buffer belongs to libsecret's allocator, so its own free function must release it.
    secret_password_free(password);
    return secret;
}

void SecretServiceKeychain::write(std::string_view account, std::string_view secret)
{
    const std::string name(account);
    const std::string label = std::string(service) + " " + name;
    const std::string value(secret);
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
        value.c_str(), nullptr, &error, "service", std::string(service).c_str(), "account", name.c_str(), nullptr);
    // A false result without an error also counts as a failure.
    if (error || !stored)
        fail("save", error);
}

void SecretServiceKeychain::remove(std::string_view account)
{
    const std::string name(account);
    GError* error = nullptr;
    // The result is ignored: false without an error means nothing was there to delete.
    secret_password_clear_sync(schema(), nullptr, &error,
        "service", std::string(service).c_str(), "account", name.c_str(), nullptr);
    if (error)
        fail("delete", error);
}

Keychain& Keychain::standard()
{
    static SecretServiceKeychain keychain;
    return keychain;
}

} // namespace ostrel
