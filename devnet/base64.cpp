/*
 * Decodes base64 text into bytes with OpenSSL's streaming decoder, and returns nothing when the
 * decoder or its final step reports an error.
 */
#include "devnet/base64.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace devnet {

std::optional<qx::Bytes> Base64Decode(std::string_view text) {
    // This cap keeps the size within int range, because OpenSSL takes the length as an int.
    if (text.size() > INT_MAX / 2) return std::nullopt;
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
    if (!ctx) return std::nullopt;
    EVP_DecodeInit(ctx.get());
    // Every 4 characters decode to at most 3 bytes, and 3 more bytes allow for a trailing group.
    // For example, 8 characters reserve 9 bytes.
    qx::Bytes out(text.size() / 4 * 3 + 3);
    int written = 0;
    int tail = 0;
    if (EVP_DecodeUpdate(ctx.get(), out.data(), &written, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size())) < 0 ||
        EVP_DecodeFinal(ctx.get(), out.data() + written, &tail) != 1) {
        return std::nullopt;
    }
    // The buffer shrinks to the bytes the update and final steps produced together.
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

}  // namespace devnet
