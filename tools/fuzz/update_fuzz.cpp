// The update check's answer and the release's signature check against bytes from outside.
// The first byte chooses what the rest is:
//   even: a version text; only the exact offered text is an offer;
//   odd:  a release and a signature (the signature's 64 bytes first, then the release), checked
//         under the target's own key; when the byte's second bit is set the signature is
//         replaced by the key's true signature of the release and the byte's next bits, when
//         any, change one byte of the release after signing.
// The check must accept exactly the releases the key signed, and nothing else: a release the
// key did not sign, a signature of other bytes or a changed release accepted is a trap.
#include <sodium.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/update/update.h"

namespace {

struct Key {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  std::string public_hex;
  std::string file;
  Key() {
    if (sodium_init() < 0) __builtin_trap();
    unsigned char seed[crypto_sign_SEEDBYTES] = {42};
    crypto_sign_seed_keypair(public_key, secret_key, seed);
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, public_key, sizeof public_key);
    public_hex = hex;
    file = "/tmp/lq_update_fuzz_" + std::to_string(::getpid());
  }
};

const Key& TheKey() {
  static const Key key;
  return key;
}

std::string TrueSignature(std::string_view release) {
  std::string signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(release.data()), release.size(),
                       TheKey().secret_key);
  return signature;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  const unsigned choice = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((choice & 1) == 0) {
    if (lq::IsUpdateOffered(rest) != (rest == lq::kOfferedVersionText)) __builtin_trap();
    return 0;
  }
  if (rest.size() < crypto_sign_BYTES) return 0;
  std::string signature(rest.substr(0, crypto_sign_BYTES));
  std::string release(rest.substr(crypto_sign_BYTES));
  bool changed = false;
  if (choice & 2) {
    signature = TrueSignature(release);
    if ((choice >> 2) != 0 && !release.empty()) {
      release[(choice >> 2) % release.size()] ^= static_cast<char>(1 + (choice >> 5));
      changed = true;
    }
  }
  const Key& key = TheKey();
  if (FILE* out = std::fopen(key.file.c_str(), "wb")) {
    std::fwrite(release.data(), 1, release.size(), out);
    std::fclose(out);
  }
  const bool accepted = lq::VerifyReleaseFile(key.file, signature, key.public_hex);
  // Ed25519 signing is deterministic: only the key's own signature of these bytes may pass.
  const bool signed_by_key = !changed && signature == TrueSignature(release);
  if (accepted != signed_by_key) __builtin_trap();
  // Another key never accepts it.
  if (lq::VerifyReleaseFile(key.file, signature, std::string(64, '0'))) __builtin_trap();
  return 0;
}
