"""Checks one SBOM of a release artifact, and prints what is wrong with it.

A CycloneDX one is validated against CycloneDX's 1.6 JSON schema, kept in
schema/ beside this file so that nothing is fetched. An SPDX one cannot be:
neither Debian nor any registry within reach ships SPDX's 2.3 JSON schema.
So it is held to what SPDX 2.3 requires of a document and of a package,
and to what a scanner reads: every licence parsed (license-expression),
every purl parsed, every relationship between elements that are there.
Then each given package must be named, with that version in one of its
purls.

  check_sbom.py <file.cdx.json|file.spdx.json> [<package>=<version>]...

It needs Debian's python3-jsonschema (4.10 on Debian 12) and
python3-license-expression alone.
"""
import datetime
import json
import os
import re
import sys
import urllib.parse
import warnings

import jsonschema
import jsonschema.exceptions
import jsonschema.validators
from license_expression import get_spdx_licensing

SCHEMAS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "schema")
BOM_SCHEMA = "bom-1.6.SNAPSHOT.schema.json"
REFERENCED_SCHEMAS = ("spdx.SNAPSHOT.schema.json", "jsf-0.82.SNAPSHOT.schema.json")


class PurlError(ValueError):
    pass


# What a purl may hold as it is: a URL's unreserved and reserved characters.
# Anything else (spaces, quotes, non-ASCII) must be percent-encoded.
PURL_CHARACTERS = re.compile(r"[A-Za-z0-9\-._~!$&'()*+,;=:@/?#%]*")
PURL_TYPE = re.compile(r"[A-Za-z.+-][A-Za-z0-9.+-]*")
QUALIFIER_KEY = re.compile(r"[A-Za-z.\-_][A-Za-z0-9.\-_]*")


def decoded(part):
    if re.search(r"%(?![0-9A-Fa-f]{2})", part):
        raise PurlError("a %% not followed by two hex digits in %r" % part)
    try:
        return urllib.parse.unquote(part, errors="strict")
    except UnicodeDecodeError:
        raise PurlError("%r does not decode to UTF-8" % part) from None


def parse_purl(purl):
    """pkg:type/namespace/name@version?qualifiers#subpath, as a dict."""
    if not isinstance(purl, str):
        raise PurlError("no purl: %r" % (purl,))
    if not PURL_CHARACTERS.fullmatch(purl):
        raise PurlError("characters that must be percent-encoded")
    if purl.count("#") > 1 or purl.count("?") > 1 or "?" in purl.partition("#")[2]:
        raise PurlError("a ? or # that must be percent-encoded")
    scheme, colon, rest = purl.partition(":")
    if not colon or scheme.lower() != "pkg":
        raise PurlError("not of the pkg scheme")
    rest, *subpath = rest.rsplit("#", 1)
    rest, *query = rest.rsplit("?", 1)
    rest = rest.strip("/")
    kind, slash, rest = rest.partition("/")
    if not PURL_TYPE.fullmatch(kind):
        raise PurlError("the type %r" % kind)
    if not slash:
        raise PurlError("no name")
    at = rest.rfind("@")
    version = None
    if at >= 0:
        rest, version = rest[:at], decoded(rest[at + 1:])
        if not version:
            raise PurlError("an empty version")
    *namespace, name = rest.split("/")
    name = decoded(name)
    if not name:
        raise PurlError("no name")
    namespace = [decoded(segment) for segment in namespace if segment]
    if any("/" in segment for segment in namespace):
        raise PurlError("a / within a segment of the namespace")
    qualifiers = {}
    for text in query:
        for pair in text.split("&"):
            key, equals, value = pair.partition("=")
            if not QUALIFIER_KEY.fullmatch(key) or not equals:
                raise PurlError("the qualifier %r" % pair)
            if key.lower() in qualifiers:
                raise PurlError("the qualifier %s twice" % key.lower())
            qualifiers[key.lower()] = decoded(value)
    subpath = [decoded(segment) for text in subpath for segment in text.split("/")
               if segment not in ("", ".", "..")]
    return {"type": kind.lower(), "namespace": namespace, "name": name, "version": version,
            "qualifiers": {key: value for key, value in qualifiers.items() if value},
            "subpath": "/".join(subpath)}


def version_of(purl):
    try:
        return parse_purl(purl)["version"]
    except PurlError:
        return None


def purl_fault(purl):
    try:
        parse_purl(purl)
        return None
    except PurlError as error:
        return "%s: %s" % (purl, error)


# jsonschema checks date-time and uri only with rfc3339-validator and
# rfc3987, which Debian 12 lacks or does not install with it, and lets any
# text through without them. A oneOf in JSF's signature needs uri checked.
RFC3339 = re.compile(r"(\d{4}-\d\d-\d\d)[Tt](\d\d):(\d\d):(\d\d)(\.\d+)?([Zz]|[+-](\d\d):(\d\d))")
URI = re.compile(r"[A-Za-z][A-Za-z0-9+.-]*:([A-Za-z0-9\-._~!$&'()*+,;=:@/?#\[\]]|%[0-9A-Fa-f]{2})*")


def is_date_time(text):
    if not isinstance(text, str):
        return True
    match = RFC3339.fullmatch(text)
    if not match:
        return False
    day, hours, minutes, seconds, _, _, offset_hours, offset_minutes = match.groups()
    try:
        datetime.date.fromisoformat(day)
    except ValueError:
        return False
    return (int(hours) < 24 and int(minutes) < 60 and int(seconds) <= 60  # a leap second
            and int(offset_hours or 0) < 24 and int(offset_minutes or 0) < 60)


def is_uri(text):
    return not isinstance(text, str) or URI.fullmatch(text) is not None


def refuse_remote(uri):
    raise ValueError("%s is not in %s, and nothing is fetched" % (uri, SCHEMAS))


def cyclonedx_validator():
    def load(name):
        with open(os.path.join(SCHEMAS, name), encoding="utf-8") as file:
            return json.load(file)

    schema = load(BOM_SCHEMA)
    kind = jsonschema.validators.validator_for(schema, default=None)
    if kind is None:
        raise RuntimeError("%s is of no draft this jsonschema knows: %s"
                           % (BOM_SCHEMA, schema.get("$schema")))
    kind.check_schema(schema)
    # The bom schema names the others by file name, relative to its $id.
    store = {urllib.parse.urljoin(schema["$id"], name): load(name) for name in REFERENCED_SCHEMAS}
    with warnings.catch_warnings():
        # jsonschema 4.18 and later (Debian 13's) keep RefResolver, deprecated;
        # Debian 12's 4.10 has nothing else.
        warnings.simplefilter("ignore", DeprecationWarning)
        resolver = jsonschema.RefResolver(schema["$id"], schema, store=store,
                                          handlers={"http": refuse_remote, "https": refuse_remote})
    formats = jsonschema.FormatChecker(kind.FORMAT_CHECKER.checkers)
    formats.checks("date-time")(is_date_time)
    formats.checks("uri")(is_uri)
    return kind(schema, resolver=resolver, format_checker=formats)


def components_of(document):
    """metadata.component and every component, nested ones too."""
    found = []
    pending = [(document.get("metadata") or {}).get("component")]
    pending += document.get("components") or []
    while pending:
        component = pending.pop(0)
        if isinstance(component, dict):
            found.append(component)
            pending += component.get("components") or []
    return found


def check_cyclonedx(document, faults):
    errors = cyclonedx_validator().iter_errors(document)
    for error in sorted(errors, key=lambda e: [str(step) for step in e.absolute_path]):
        # Of the branches of an anyOf or oneOf, the one that went deepest.
        error = jsonschema.exceptions.best_match([error])
        where = "/" + "/".join(str(step) for step in error.absolute_path)
        message = error.message if len(error.message) <= 300 else error.message[:300] + "..."
        faults.append("not valid CycloneDX 1.6: at %s: %s" % (where, message))
    named = {}
    for component in components_of(document):
        fault = purl_fault(component.get("purl"))
        if fault:
            faults.append("%s: %s" % (component.get("name"), fault))
        named.setdefault(component.get("name"), []).append(component.get("purl"))
    return named


SPDX_ID = re.compile(r"SPDXRef-[A-Za-z0-9.-]+")
LICENCE_REFERENCE = re.compile(r"(DocumentRef-[A-Za-z0-9.-]+:)?LicenseRef-[A-Za-z0-9.-]+")
LICENSING = get_spdx_licensing()


def licence_fault(expression):
    if expression in ("NOASSERTION", "NONE"):
        return None
    if not isinstance(expression, str) or not expression.strip():
        return "none given"
    # SPDX's operators are upper case; license-expression takes any case.
    for word in re.findall(r"[^\s()]+", expression):
        if word.upper() in ("AND", "OR", "WITH") and word != word.upper():
            return "the operator %s is not upper case" % word
    try:
        parsed = LICENSING.parse(expression, validate=False, strict=True)
    except Exception as error:  # license-expression raises several kinds
        return str(error)
    unknown = [key for key in LICENSING.unknown_license_keys(parsed)
               if not LICENCE_REFERENCE.fullmatch(key)]
    if unknown:
        return "not SPDX licences: %s" % " ".join(unknown)
    return None


def check_spdx(document, faults):
    if document.get("spdxVersion") != "SPDX-2.3":
        faults.append("spdxVersion is %s" % document.get("spdxVersion"))
    if document.get("dataLicense") != "CC0-1.0":
        faults.append("dataLicense is %s" % document.get("dataLicense"))
    if document.get("SPDXID") != "SPDXRef-DOCUMENT":
        faults.append("the document's SPDXID is %s" % document.get("SPDXID"))
    if not document.get("name"):
        faults.append("the document has no name")
    namespace = document.get("documentNamespace")
    if not re.fullmatch(r"[A-Za-z][A-Za-z0-9+.-]*:[^#\s]+", str(namespace)):
        faults.append("documentNamespace is %s, not a URI without a #" % namespace)
    creation = document.get("creationInfo") or {}
    if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", str(creation.get("created"))):
        faults.append("created is %s" % creation.get("created"))
    creators = creation.get("creators")
    if not creators:
        faults.append("no creators")
    for creator in creators or []:
        if not re.fullmatch(r"(Person|Organization|Tool): \S.*", str(creator)):
            faults.append("the creator %s" % creator)
    ids = {"SPDXRef-DOCUMENT"}
    named = {}
    for package in document.get("packages") or []:
        name, spdx_id = package.get("name"), package.get("SPDXID")
        for field in ("name", "SPDXID", "downloadLocation"):
            if not package.get(field):
                faults.append("the package %s has no %s" % (name or spdx_id, field))
        if not SPDX_ID.fullmatch(str(spdx_id)):
            faults.append("the SPDX identifier %s" % spdx_id)
        if spdx_id in ids:
            faults.append("%s twice" % spdx_id)
        ids.add(spdx_id)
        for field in ("licenseDeclared", "licenseConcluded"):
            fault = licence_fault(package.get(field))
            if fault:
                faults.append("%s's %s %s: %s" % (name, field, package.get(field), fault))
        for reference in package.get("externalRefs") or []:
            if reference.get("referenceType") == "purl":
                fault = purl_fault(reference.get("referenceLocator"))
                if fault:
                    faults.append("%s: %s" % (name, fault))
                named.setdefault(name, []).append(reference.get("referenceLocator"))
    if not document.get("packages"):
        faults.append("no packages")
    for described in document.get("documentDescribes") or []:
        if described not in ids:
            faults.append("the document describes %s, which is not there" % described)
    for relation in document.get("relationships") or []:
        if not relation.get("relationshipType"):
            faults.append("a relationship of no type")
        # SPDX lets a relationship end at nothing, or at what is not known.
        ends = ((relation.get("spdxElementId"), ids),
                (relation.get("relatedSpdxElement"), ids | {"NONE", "NOASSERTION"}))
        for end, known in ends:
            if end not in known:
                faults.append("a relationship names %s, which is not there" % end)
    return named


def check(path, expected):
    faults = []
    try:
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
    except (OSError, ValueError) as error:
        return ["cannot be read as JSON: %s" % error]
    if not isinstance(document, dict):
        return ["is not a JSON object"]
    if path.endswith(".cdx.json"):
        named = check_cyclonedx(document, faults)
    elif path.endswith(".spdx.json"):
        named = check_spdx(document, faults)
    else:
        return ["is named neither .cdx.json nor .spdx.json"]
    for pair in expected:
        name, _, version = pair.partition("=")
        purls = named.get(name)
        if not purls:
            faults.append("names no %s" % name)
        elif not any(version_of(purl) == version for purl in purls):
            faults.append("names %s as %s, not at %s" % (name, " ".join(map(str, purls)), version))
    return faults


def main():
    if len(sys.argv) < 2:
        print("usage: check_sbom.py <file.cdx.json|file.spdx.json> [<package>=<version>]...",
              file=sys.stderr)
        return 2
    path = sys.argv[1]
    try:
        faults = check(path, sys.argv[2:])
    except Exception as error:  # a document of the wrong shape, or a broken schema
        faults = ["cannot be checked: %s: %s" % (type(error).__name__, error)]
    for fault in faults:
        print("%s: %s" % (path, fault))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
