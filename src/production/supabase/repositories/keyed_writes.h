#pragma once

#include "platform/supabase/json_bytes.h"

#include <QString>

#include <optional>

// How the back-end repositories send a write's key (production/repositories/request_key.h).

// The given key, or one made for this call alone: a write called without a key is still booked
// once when the network layer sends its request again by itself.
QString requestKeyOr(const std::optional<QString>& key);

// `values` with "id" set to `key`, first: a row inserted once by its id (PostgrestQuery::insertOnce).
Json withRowId(const QString& key, const Json& values);

// The fragment of the back end's refusal of a key that was booked with other values.
inline constexpr const char* kKeyUsedForOtherValues = "already used for a different";
