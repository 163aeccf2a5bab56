#pragma once
// The operator password that closes the terminal when the operator table cannot be read. It
// is kept enciphered in the machine-wide value OPER_FALLBACK; while that value is absent the
// factory password applies.

#include <QString>

namespace Platform {

inline constexpr char FallbackOperatorValue[] = "OPER_FALLBACK";

// The fallback password; the factory password "TelMorn" while none is stored. A stored value
// that cannot be read gives the empty text, which matches nothing.
QString FallbackOperatorPassword();

// Stores a new fallback password. A settings key created for it is seeded with the built-in
// connection parameters, since the connection takes its parameters from the key once it
// exists. Raises RegistryError (or std::runtime_error from the cipher) when it cannot.
void StoreFallbackOperatorPassword(const QString &password);

} // namespace Platform
