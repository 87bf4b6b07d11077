#include "server/access/devices.h"

#include "core/common/date_format.h"
#include "server/access/device_token.h"

namespace tommerly::server {

Devices::IssueResult Devices::Issue(const std::string& accountId, const core::DateTimeOffset& now,
                                    const core::RandomBytes& source) {
    if (!_directory.SignIn(accountId, now)) return {std::nullopt, "no account \"" + accountId + "\""};
    const auto token = DeviceToken::Issue(source);
    if (!token) return {std::nullopt, "the system's random source gave too few bytes"};
    // The row is written before the text is returned, so a StoreError here hands out no token.
    _store.AddDevice({token->Selector, token->SecretHash, accountId, core::DateFormat::RoundTrip(now)});
    return {token->Text, {}};
}

std::optional<DeviceRecord> Devices::Identify(std::string_view authorization) {
    const auto bearer = DeviceToken::FromBearer(authorization);
    if (!bearer) return std::nullopt;
    const auto parts = DeviceToken::Split(*bearer);
    if (!parts) return std::nullopt;
    auto device = _store.FindDevice(parts->Selector);
    // The selector alone finds the row; it counts only once the secret matches too.
    if (!device || !DeviceToken::Matches(parts->Secret, device->SecretHash)) return std::nullopt;
    return device;
}

bool Devices::Revoke(std::string_view authorization) {
    // Only the whole token may end it: a selector alone, without its secret, revokes nothing.
    const auto device = Identify(authorization);
    return device && _store.RemoveDevice(device->Selector);
}

}  // namespace tommerly::server
