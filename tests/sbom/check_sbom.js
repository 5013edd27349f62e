// Checks one SBOM of a release artifact, and prints what is wrong with it:
// a CycloneDX one against the CycloneDX 1.6 JSON schema, with the
// CycloneDX library's own strict validator; an SPDX one for the SPDX 2.3
// fields a scanner reads, since no package within reach ships SPDX's JSON
// schema: every purl parsed by packageurl-js, every licence by
// spdx-expression-parse, every relationship between elements that exist.
// Then each given package must be named, with that version in its purl.
//
//   node check_sbom.js <file.cdx.json|file.spdx.json> [<package>=<version>]...
'use strict'
const fs = require('fs')
const { Spec, Validation } = require('@cyclonedx/cyclonedx-library')
const { PackageURL } = require('packageurl-js')
const parseLicence = require('spdx-expression-parse')

const [file, ...expected] = process.argv.slice(2)
const text = fs.readFileSync(file, 'utf8')
const document = JSON.parse(text)
const faults = []

function versionOf (purl) {
  try {
    return PackageURL.fromString(purl).version
  } catch (error) {
    return null
  }
}

function purlFault (purl) {
  try {
    PackageURL.fromString(purl)
    return null
  } catch (error) {
    return `${purl}: ${error.message}`
  }
}

// name -> the purls it is named with.
function packagesOfCycloneDx () {
  const named = new Map()
  const all = [document.metadata.component, ...(document.components || [])]
  for (const component of all) {
    named.set(component.name, [...(named.get(component.name) || []), component.purl])
  }
  return named
}

function checkSpdx () {
  if (document.spdxVersion !== 'SPDX-2.3') faults.push(`spdxVersion is ${document.spdxVersion}`)
  if (document.dataLicense !== 'CC0-1.0') faults.push(`dataLicense is ${document.dataLicense}`)
  if (!/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/.test(document.creationInfo.created)) {
    faults.push(`created is ${document.creationInfo.created}`)
  }
  const ids = new Set(['SPDXRef-DOCUMENT'])
  const named = new Map()
  for (const spdxPackage of document.packages) {
    if (!/^SPDXRef-[A-Za-z0-9.-]+$/.test(spdxPackage.SPDXID)) {
      faults.push(`the SPDX identifier ${spdxPackage.SPDXID}`)
    }
    if (ids.has(spdxPackage.SPDXID)) faults.push(`${spdxPackage.SPDXID} twice`)
    ids.add(spdxPackage.SPDXID)
    for (const field of ['licenseDeclared', 'licenseConcluded']) {
      const licence = spdxPackage[field]
      if (licence === 'NOASSERTION' || licence === 'NONE') continue
      try {
        parseLicence(licence)
      } catch (error) {
        faults.push(`${spdxPackage.name}'s ${field} ${licence}: ${error.message}`)
      }
    }
    for (const reference of spdxPackage.externalRefs || []) {
      if (reference.referenceType !== 'purl') continue
      const fault = purlFault(reference.referenceLocator)
      if (fault) faults.push(fault)
      named.set(spdxPackage.name, [...(named.get(spdxPackage.name) || []), reference.referenceLocator])
    }
  }
  for (const relation of document.relationships) {
    for (const end of [relation.spdxElementId, relation.relatedSpdxElement]) {
      if (!ids.has(end)) faults.push(`a relationship names ${end}, which is not there`)
    }
  }
  return named
}

async function main () {
  let named
  if (file.endsWith('.cdx.json')) {
    const validator = new Validation.JsonStrictValidator(Spec.Version.v1dot6)
    const errors = await validator.validate(text)
    if (errors) faults.push(`not valid CycloneDX 1.6: ${JSON.stringify(errors)}`)
    named = packagesOfCycloneDx()
    for (const purls of named.values()) {
      for (const purl of purls) {
        const fault = purlFault(purl)
        if (fault) faults.push(fault)
      }
    }
  } else {
    named = checkSpdx()
  }
  for (const pair of expected) {
    const [name, version] = pair.split(/=(.*)/s)
    const purls = named.get(name)
    if (!purls) {
      faults.push(`names no ${name}`)
    } else if (!purls.some((purl) => versionOf(purl) === version)) {
      faults.push(`names ${name} as ${purls.join(' ')}, not at ${version}`)
    }
  }
  for (const fault of faults) console.log(`${file}: ${fault}`)
  process.exit(faults.length ? 1 : 0)
}

main().catch((error) => {
  console.log(`${file}: ${error.stack}`)
  process.exit(1)
})
