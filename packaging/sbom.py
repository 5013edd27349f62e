#!/usr/bin/env python3
"""Writes the two SBOMs of one release artifact beside it: SPDX 2.3 and
CycloneDX 1.6, both JSON, named after the artifact without its extension.

  VY_VERSION=<version> SOURCE_DATE_EPOCH=<seconds> sbom.py deb <package.deb>
  sbom.py linux-static <tarball> <Debian's name for the processor> <C++ compiler>
  sbom.py windows <zip or msi> <C++ compiler>

A scanner cannot see what a static vy holds, nor what the Debian package's
vy opens at run time: the SBOM names it. What each artifact holds is read
from this machine, as the build used it: the package's own Depends, or the
Debian package that owns each static library the link takes, and their
versions from dpkg. The same artifact made on the same Debian release gives
the same bytes: the time is SOURCE_DATE_EPOCH, and the document's name
space and serial number come from the artifact's SHA-256.
"""
import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
import urllib.parse
import uuid

VY_LICENSE = "MIT"
VY_SUPPLIER = "vy maintainers"


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.strip()


def os_release():
    fields = {}
    with open("/etc/os-release", encoding="utf-8") as release:
        for line in release:
            key, _, value = line.strip().partition("=")
            fields[key] = value.strip('"')
    return fields


# The libraries are Debian's, of the release this machine runs.
RELEASE = os_release()
DISTRO = "%s-%s" % (RELEASE.get("ID", "debian"), RELEASE.get("VERSION_ID", ""))


def quoted(text):
    return urllib.parse.quote(text, safe="")


def quoted_version(version):
    # A purl leaves the colon of an epoch and the plus of a Debian
    # revision as they are in its version.
    return urllib.parse.quote(version, safe=":+")


def debian_package(name):
    """One installed Debian package (name or name:architecture), as a component."""
    fields = run("dpkg-query", "-W", "-f",
                 "${Package}\t${Version}\t${Architecture}\t${source:Package}\t${source:Version}",
                 name).split("\t")
    package, version, architecture, source, source_version = fields
    upstream = source if source_version == version else "%s@%s" % (source, source_version)
    purl = "pkg:deb/debian/%s@%s?arch=%s&upstream=%s&distro=%s" % (
        quoted(package), quoted_version(version), architecture, quoted(upstream), DISTRO)
    return {"name": package, "version": version, "purl": purl, "source": source,
            "supplier": "Debian"}


def owner_of(path):
    """The installed Debian package that holds a file (dpkg knows it by the
    path it installed, which a compiler's path may reach through links)."""
    for candidate in (os.path.normpath(path), os.path.realpath(path)):
        try:
            # "libssl-dev:amd64: /usr/lib/..."; a file of several packages
            # lists them all, the first is taken.
            return run("dpkg-query", "-S", candidate).rsplit(": ", 1)[0].split(", ")[0]
        except subprocess.CalledProcessError:
            continue
    raise SystemExit("sbom.py: no installed package holds %s" % path)


def depends_names(depends):
    """Each clause of a Depends field, as the package names of its alternatives."""
    clauses = []
    for clause in depends.split(","):
        names = [re.split(r"[\s(]", alternative.strip(), maxsplit=1)[0]
                 for alternative in clause.split("|")]
        names = [name for name in names if name]
        if names:
            clauses.append(names)
    return clauses


def is_installed(name):
    try:
        return run("dpkg-query", "-W", "-f", "${db:Status-Status}", name) == "installed"
    except subprocess.CalledProcessError:
        return False


def providers(name, architecture):
    """The installed packages, for this processor or for every one, that
    provide a name."""
    found = []
    listing = run("dpkg-query", "-W", "-f",
                  "${db:Status-Status}\t${Package}:${Architecture}\t${Provides}\n")
    for line in listing.splitlines():
        status, package, provides = (line.split("\t") + ["", ""])[:3]
        if status != "installed" or package.rsplit(":", 1)[1] not in (architecture, "all"):
            continue
        provided = [re.split(r"[\s(]", entry.strip(), maxsplit=1)[0] for entry in provides.split(",")]
        if name in provided:
            found.append(package)
    return found


def installed(alternatives, architecture):
    """The installed package that meets one clause of Depends: one of that
    name, for this processor or for every one; else one that provides it,
    as Debian 13's libcurl4t64 provides the libcurl4 that vy's package
    names."""
    for name in alternatives:
        for candidate in ("%s:%s" % (name, architecture), name):
            if is_installed(candidate):
                return debian_package(candidate)
    for name in alternatives:
        for candidate in providers(name, architecture):
            return debian_package(candidate)
    raise SystemExit("sbom.py: nothing installed for %s is %s" % (architecture, " | ".join(alternatives)))


def deb_components(package):
    """The Debian package's vy links the C and C++ libraries and opens
    libcurl: its Depends name them all. What libcurl itself depends on
    (OpenSSL, nghttp2, zlib, ...) is named too, as libcurl's."""
    architecture = run("dpkg-deb", "-f", package, "Architecture")
    components, relations = [], []
    for alternatives in depends_names(run("dpkg-deb", "-f", package, "Depends")):
        component = installed(alternatives, architecture)
        components.append(component)
        relations.append(("vy", "DEPENDS_ON", component["name"]))
        if component["name"].startswith("libcurl"):
            depends = run("dpkg-query", "-W", "-f", "${Depends}",
                          "%s:%s" % (component["name"], architecture))
            for inner in depends_names(depends):
                library = installed(inner, architecture)
                components.append(library)
                relations.append((component["name"], "DEPENDS_ON", library["name"]))
    return components, relations


TRIPLETS = {"amd64": "x86_64-linux-gnu", "arm64": "aarch64-linux-gnu"}


def compiler_file(compiler, name):
    return run(compiler, "-print-file-name=" + name)


def static_components(architecture, compiler):
    """The tarballs' vy: a libcurl built from Debian's source of the
    version installed here (packaging/linux/static_https_stack.sh), linked
    with Debian's static libraries, the C library and GCC's libraries."""
    triplet = TRIPLETS[architecture]
    build_architecture = run("dpkg", "--print-architecture")
    curl = debian_package("libcurl4-openssl-dev:" + build_architecture)
    components = [{
        "name": "curl", "version": curl["version"], "supplier": "Debian",
        "purl": "pkg:deb/debian/curl@%s?arch=source&distro=%s" % (quoted_version(curl["version"]), DISTRO),
        "source": "curl"}]
    libraries = ["/usr/lib/%s/lib%s.a" % (triplet, name)
                 for name in ("ssl", "crypto", "nghttp2", "cares", "z", "c")]
    # Debian 13's OpenSSL calls zstd; Debian 12's does not, and the linker
    # then takes nothing of it.
    undefined = run(triplet + "-nm", "-u", "/usr/lib/%s/libcrypto.a" % triplet)
    if re.search(r"\bZSTD_", undefined):
        libraries.append("/usr/lib/%s/libzstd.a" % triplet)
    libraries += [compiler_file(compiler, name) for name in ("libstdc++.a", "libgcc.a", "libgcc_eh.a")]
    return linked(components, libraries)


def windows_components(compiler):
    """vy.exe links mingw-w64's C runtime and winpthreads, GCC's libstdc++
    and libgcc, all statically; WinHTTP and the rest are the system's."""
    libraries = [compiler_file(compiler, name)
                 for name in ("crt2.o", "libmsvcrt.a", "libwinpthread.a", "libstdc++.a", "libgcc.a")]
    return linked([], libraries)


def linked(components, libraries):
    seen = set()
    for library in libraries:
        package = owner_of(library)
        if package not in seen:
            seen.add(package)
            components.append(debian_package(package))
    return components, [("vy", "STATIC_LINK", component["name"]) for component in components]


def spdx_id(name):
    return "SPDXRef-Package-" + re.sub(r"[^A-Za-z0-9.-]", "-", name)


def spdx_document(artifact, sha256, created, version, components, relations):
    def package(component, purpose="LIBRARY", license_declared="NOASSERTION"):
        return {
            "primaryPackagePurpose": purpose,
            "SPDXID": spdx_id(component["name"]),
            "name": component["name"],
            "versionInfo": component["version"],
            "supplier": "Organization: " + component["supplier"],
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "licenseConcluded": "NOASSERTION",
            "licenseDeclared": license_declared,
            "copyrightText": "NOASSERTION",
            "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                              "referenceLocator": component["purl"]}],
        }

    vy = package(vy_component(version), "APPLICATION", VY_LICENSE)
    file_package = {
        "SPDXID": "SPDXRef-Artifact",
        "name": artifact,
        "versionInfo": version,
        "packageFileName": artifact,
        "supplier": "Organization: " + VY_SUPPLIER,
        "downloadLocation": "NOASSERTION",
        "filesAnalyzed": False,
        "checksums": [{"algorithm": "SHA256", "checksumValue": sha256}],
        "licenseConcluded": "NOASSERTION",
        "licenseDeclared": VY_LICENSE,
        "copyrightText": "NOASSERTION",
        # A package or an installer puts vy in place; an archive is unpacked.
        "primaryPackagePurpose": "INSTALL" if artifact.endswith((".deb", ".msi")) else "ARCHIVE",
    }
    relationships = [
        {"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
         "relatedSpdxElement": "SPDXRef-Artifact"},
        {"spdxElementId": "SPDXRef-Artifact", "relationshipType": "CONTAINS",
         "relatedSpdxElement": vy["SPDXID"]},
    ]
    relationships += [{"spdxElementId": spdx_id(a), "relationshipType": kind,
                       "relatedSpdxElement": spdx_id(b)} for a, kind, b in relations]
    return {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": artifact,
        "documentNamespace": "https://vy.invalid/spdx/%s-%s" % (quoted(artifact), sha256),
        "creationInfo": {"created": created, "creators": ["Organization: " + VY_SUPPLIER,
                                                          "Tool: vy-release-" + version]},
        "documentDescribes": ["SPDXRef-Artifact"],
        "packages": [file_package, vy] + [package(component) for component in unique(components)],
        "relationships": relationships,
    }


def cyclonedx_document(artifact, sha256, created, version, components, relations):
    def component(entry, kind="library"):
        return {"type": kind, "bom-ref": entry["purl"], "supplier": {"name": entry["supplier"]},
                "name": entry["name"], "version": entry["version"], "purl": entry["purl"]}

    vy = component(vy_component(version), "application")
    vy["licenses"] = [{"license": {"id": VY_LICENSE}}]
    vy["externalReferences"] = [{"type": "distribution", "url": quoted(artifact),
                                 "hashes": [{"alg": "SHA-256", "content": sha256}]}]
    purls = {entry["name"]: entry["purl"] for entry in components}
    purls["vy"] = vy["purl"]
    dependencies = {}
    for a, _, b in relations:
        dependencies.setdefault(purls[a], []).append(purls[b])
    for purl in purls.values():
        dependencies.setdefault(purl, [])
    serial = uuid.uuid5(uuid.NAMESPACE_URL, "https://vy.invalid/cyclonedx/%s/%s" % (artifact, sha256))
    return {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "serialNumber": "urn:uuid:%s" % serial,
        "version": 1,
        "metadata": {"timestamp": created,
                     "tools": {"components": [{"type": "application", "name": "vy-release",
                                               "version": version}]},
                     "component": vy},
        "components": [component(entry) for entry in unique(components)],
        "dependencies": [{"ref": ref, "dependsOn": sorted(set(on))}
                         for ref, on in sorted(dependencies.items())],
    }


def vy_component(version):
    return {"name": "vy", "version": version, "supplier": VY_SUPPLIER,
            "purl": "pkg:generic/vy@%s" % quoted_version(version)}


def unique(components):
    seen, kept = set(), []
    for component in components:
        if component["name"] not in seen:
            seen.add(component["name"])
            kept.append(component)
    return kept


def main(arguments):
    if len(arguments) < 2 or arguments[0] not in ("deb", "linux-static", "windows"):
        raise SystemExit(__doc__)
    kind, path = arguments[0], arguments[1]
    epoch = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not epoch.isdigit():
        raise SystemExit("sbom.py: SOURCE_DATE_EPOCH must be the release commit's time in seconds")
    created = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc) \
        .strftime("%Y-%m-%dT%H:%M:%SZ")
    version = os.environ.get("VY_VERSION", "")
    if not version:
        raise SystemExit("sbom.py: VY_VERSION must be the version released")
    if kind == "deb":
        components, relations = deb_components(path)
    elif kind == "linux-static":
        components, relations = static_components(arguments[2], arguments[3])
    else:
        components, relations = windows_components(arguments[2])
    with open(path, "rb") as artifact_file:
        sha256 = hashlib.sha256(artifact_file.read()).hexdigest()
    artifact = os.path.basename(path)
    stem = re.sub(r"(\.tar\.gz|\.deb|\.zip|\.msi)$", "", artifact)
    folder = os.path.dirname(os.path.abspath(path))
    documents = {
        ".spdx.json": spdx_document(artifact, sha256, created, version, components, relations),
        ".cdx.json": cyclonedx_document(artifact, sha256, created, version, components, relations),
    }
    for suffix, document in documents.items():
        with open(os.path.join(folder, stem + suffix), "w", encoding="utf-8") as out:
            json.dump(document, out, indent=2, sort_keys=True)
            out.write("\n")


if __name__ == "__main__":
    main(sys.argv[1:])
