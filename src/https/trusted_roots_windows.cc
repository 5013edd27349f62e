/*
 * Lets certificates named by SSL_CERT_FILE and SSL_CERT_DIR decide whether a server is trusted, in
 * place of the system's roots. The constructor reads both variables once and gathers the
 * certificates into an in-memory store. Check then takes the server's certificate from a WinHTTP
 * request, has Windows build a chain with that store as an extra source, and tests the chain's
 * top, its faults and the host name in that order. The first test that fails picks the error text,
 * which comes from the functions in winhttp_errors_windows. Check only reads the store, so the
 * constructor must have finished filling it.
 */
#include "https/trusted_roots_windows.h"

#include <string_view>
#include <vector>

#include "https/winhttp_errors_windows.h"
#include "platform/environment_windows.h"
#include "platform/file_system.h"
#include "platform/system_message.h"
#include "platform/wide_text_windows.h"

namespace vy::https {

TrustedRoots::TrustedRoots() {
  const std::string file = platform::EnvironmentValue(L"SSL_CERT_FILE");
  const std::string directory = platform::EnvironmentValue(L"SSL_CERT_DIR");
  // With neither variable set store_ stays null, so given() is false and the system's roots stay
  // in force.
  if (file.empty() && directory.empty()) return;
  // Opened before any file is read, so variables that yield no certificate still leave an open,
  // empty store: given() is true and no chain can end in one of our roots.
  store_ = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (!file.empty()) AddFile(file);
  if (!directory.empty()) {
    WIN32_FIND_DATAW entry;
    const HANDLE listing = FindFirstFileW(platform::Widen(directory + "/*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
      do {
        // Skips subdirectories, and with them the "." and ".." entries; the listing does not
        // descend.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
          AddFile(directory + "/" + platform::Narrow(entry.cFileName));
        }
      } while (FindNextFileW(listing, &entry));
      FindClose(listing);
    }
  }
}

TrustedRoots::~TrustedRoots() {
  if (store_ != nullptr) CertCloseStore(store_, 0);
}

Error TrustedRoots::Check(HINTERNET request, const std::wstring& host) const {
  const CERT_CONTEXT* server = nullptr;
  DWORD size = sizeof server;
  // On success WinHTTP hands over a certificate context that the caller must free, which happens
  // at the end of Check.
  if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) ||
      server == nullptr) {
    return Error::Failure("the server sent no certificate");
  }
  CERT_CHAIN_PARA parameters = {};
  parameters.cbSize = sizeof parameters;
  // Stays null if no chain can be built, which the cleanup below tests for.
  const CERT_CHAIN_CONTEXT* chain = nullptr;
  HopPlace place;
  place.host = platform::Narrow(host);
  Error refusal;
  // Passing store_ here only offers its certificates as chain material; it does not make them
  // trusted. A chain that ends in one of them can therefore still carry
  // CERT_TRUST_IS_UNTRUSTED_ROOT, which is masked out further down once EndsInOurRoot has vouched
  // for the top.
  if (!CertGetCertificateChain(nullptr, server, nullptr, store_, &parameters, 0, nullptr, &chain)) {
    refusal = Error::Failure(platform::SystemMessage(GetLastError()));
  } else if (!EndsInOurRoot(chain)) {
    // A lone certificate that signed itself gets its own wording; any other chain with a foreign
    // top reads "unable to get local issuer certificate".
    refusal = Error::Failure(IsSelfSigned(chain) ? SelfSignedText()
                                                 : WinHttpFailureText(CERT_E_UNTRUSTEDROOT, place));
  } else if (const DWORD faults = chain->TrustStatus.dwErrorStatus & ~CERT_TRUST_IS_UNTRUSTED_ROOT;
             faults != 0) {
    refusal = Error::Failure(WinHttpFailureText(ChainFault(faults), place));
  } else {
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // The policy would otherwise refuse a root the system does not know, though EndsInOurRoot has
    // already accepted it. What is left for the policy to judge is chiefly the host name.
    ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof status;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status)) {
      refusal = Error::Failure(platform::SystemMessage(GetLastError()));
    } else if (status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH)) {
      // Passes the certificate along so that the text can quote its common name, which the general
      // table cannot do.
      refusal = Error::Failure(NameMismatchText(server, place.host));
    } else if (status.dwError != 0) {
      refusal = Error::Failure(WinHttpFailureText(status.dwError, place));
    }
  }
  if (chain != nullptr) CertFreeCertificateChain(chain);
  CertFreeCertificateContext(server);
  // Still the default Error, meaning accepted, if no branch above set it.
  return refusal;
}

bool TrustedRoots::IsSelfSigned(const CERT_CHAIN_CONTEXT* chain) {
  if (chain->cChain == 0 || chain->rgpChain[0]->cElement != 1) return false;
  return (chain->rgpChain[0]->rgpElement[0]->TrustStatus.dwInfoStatus &
          CERT_TRUST_IS_SELF_SIGNED) != 0;
}

// The certificate check's code for the first fault of a chain that ends in
// one of our roots, in the order OpenSSL would find them.
long TrustedRoots::ChainFault(unsigned long faults) {
  // Several bits can be set at once and the first match wins: a chain both out of date and revoked
  // gives CERT_E_EXPIRED. A fault not listed here falls through to the unknown-issuer code.
  if (faults & CERT_TRUST_IS_NOT_SIGNATURE_VALID) return TRUST_E_CERT_SIGNATURE;
  if (faults & CERT_TRUST_IS_NOT_TIME_VALID) return CERT_E_EXPIRED;
  if (faults & CERT_TRUST_IS_REVOKED) return CERT_E_REVOKED;
  if (faults & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) return CERT_E_WRONG_USAGE;
  return CERT_E_UNTRUSTEDROOT;
}

// Every PEM certificate in the file; a file that cannot be read adds none.
void TrustedRoots::AddFile(const std::string& path) {
  std::string text;
  if (!platform::SystemFileSystem()->ReadWholeFile(path, &text).ok()) return;
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  // The search resumes just past the BEGIN marker, not past END. If a block has lost its END line,
  // the text cut for it runs into the next block, yet that next block is still found and tried by
  // itself.
  for (size_t begin = text.find(kBegin); begin != std::string::npos;
       begin = text.find(kBegin, begin + kBegin.size())) {
    const size_t end = text.find(kEnd, begin);
    // With no END after this point, no later BEGIN can have one either.
    if (end == std::string::npos) break;
    const std::string pem = text.substr(begin, end + kEnd.size() - begin);
    DWORD size = 0;
    // The first call, with no buffer, only asks for the decoded size; a block that does not decode
    // is passed over and the rest of the file still counts.
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(size);
    if (CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                             der.data(), &size, nullptr, nullptr)) {
      // A certificate that is in both the file and the directory is kept once.
      CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, der.data(), size,
                                       CERT_STORE_ADD_USE_EXISTING, nullptr);
    }
  }
}

// Takes the last element of the first simple chain as its top and looks for that same certificate
// in store_. A match on the name alone is not enough, since CERT_FIND_EXISTING compares the
// certificate itself.
bool TrustedRoots::EndsInOurRoot(const CERT_CHAIN_CONTEXT* chain) const {
  if (chain->cChain == 0) return false;
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  if (simple->cElement == 0) return false;
  const CERT_CONTEXT* top = simple->rgpElement[simple->cElement - 1]->pCertContext;
  const CERT_CONTEXT* found =
      CertFindCertificateInStore(store_, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, top, nullptr);
  if (found == nullptr) return false;
  // The search returns a context of its own, which has to be released even though only its
  // existence matters.
  CertFreeCertificateContext(found);
  return true;
}

}  // namespace vy::https
