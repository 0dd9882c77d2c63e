#!/usr/bin/env python3
"""Writes the WiX 3 description of FV's MSI from the staged program folder.

Every staged file is one component under Program Files\\FV. Component GUIDs
derive from the file's path, so a file keeps its GUID from one version to the
next; the UpgradeCode never changes, so a newer MSI replaces an older one.
The installer touches neither the database folder nor the user's registry
settings: uninstalling removes the program files only.
"""

import argparse
import hashlib
import pathlib
import uuid
from xml.sax.saxutils import quoteattr

UPGRADE_CODE = "822E1E41-7B69-4843-924F-103A6872E183"
SHORTCUT_COMPONENT = "5C0B7E2A-4E1D-4B55-9F1A-2D6C3B8E7F40"
COMPONENT_NAMESPACE = uuid.UUID("63f8daaa-c620-4bd3-bb28-34c7e196182f")
PRODUCT_NAME = "FV - Força de Vendas"
MANUFACTURER = "Quorindal"


def identifier(prefix: str, relative: str) -> str:
    """A WiX identifier for a path: stable, short and of the allowed characters."""
    return prefix + hashlib.sha1(relative.lower().encode()).hexdigest()[:24]


def msi_version(version: str) -> str:
    """MSI takes three or four numeric fields, each field at most 65535."""
    fields = [int(field) for field in version.split(".")][:4]
    if len(fields) < 3 or any(field > 65535 for field in fields):
        raise SystemExit(f"windows-wxs: the version {version!r} is not an MSI version")
    return ".".join(str(field) for field in fields)


class Writer:
    def __init__(self, stage: pathlib.Path):
        self.stage = stage
        self.lines: list[str] = []
        self.components: list[str] = []
        self.program_file = ""

    def emit(self, depth: int, text: str) -> None:
        self.lines.append("  " * depth + text)

    def folder(self, path: pathlib.Path, depth: int) -> None:
        for entry in sorted(path.iterdir()):
            relative = entry.relative_to(self.stage).as_posix()
            if entry.is_dir():
                self.emit(depth, f"<Directory Id={quoteattr(identifier('d', relative))} Name={quoteattr(entry.name)}>")
                self.folder(entry, depth + 1)
                self.emit(depth, "</Directory>")
            else:
                self.file(entry, relative, depth)

    def file(self, entry: pathlib.Path, relative: str, depth: int) -> None:
        component = identifier("c", relative)
        guid = str(uuid.uuid5(COMPONENT_NAMESPACE, relative.lower())).upper()
        self.components.append(component)
        self.emit(depth, f'<Component Id="{component}" Guid="{guid}" Win64="yes">')
        file_id = identifier("f", relative)
        source = quoteattr(f"{self.stage.name}/{relative}")  # wixl resolves it from the folder above
        self.emit(depth + 1, f"<File Id=\"{file_id}\" Name={quoteattr(entry.name)} Source={source} KeyPath=\"yes\" />")
        if relative == "fv.exe":
            self.program_file = file_id
        self.emit(depth, "</Component>")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--version", required=True)
    parser.add_argument("--stage", required=True, type=pathlib.Path)
    options = parser.parse_args()
    stage = options.stage.resolve()
    if not (stage / "fv.exe").is_file():
        raise SystemExit(f"windows-wxs: {stage} holds no fv.exe")

    writer = Writer(stage)
    writer.folder(stage, 5)
    files = "\n".join(writer.lines)
    refs = "\n".join(f'      <ComponentRef Id="{component}" />' for component in writer.components)
    version = msi_version(options.version)
    print(f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name={quoteattr(PRODUCT_NAME)} Language="1046" Codepage="1252" Version="{version}"
           Manufacturer="{MANUFACTURER}" UpgradeCode="{UPGRADE_CODE}">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine" Languages="1046"
             Description={quoteattr(PRODUCT_NAME + " " + version)} Manufacturer="{MANUFACTURER}" />
    <MajorUpgrade DowngradeErrorMessage="Uma versão mais nova do FV já está instalada." />
    <Media Id="1" Cabinet="fv.cab" EmbedCab="yes" />
    <Property Id="ARPNOMODIFY" Value="1" />
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="FV">
{files}
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Component Id="StartMenuShortcut" Guid="{SHORTCUT_COMPONENT}" Win64="yes">
          <Shortcut Id="StartMenuShortcut" Name={quoteattr(PRODUCT_NAME)} Target="[#{writer.program_file}]"
                    WorkingDirectory="INSTALLDIR" />
          <!-- A shortcut needs a registry value as its key path; it goes with the program. -->
          <RegistryValue Root="HKLM" Key="Software\{MANUFACTURER}\FV" Name="StartMenuShortcut" Type="integer"
                         Value="1" KeyPath="yes" />
        </Component>
      </Directory>
    </Directory>
    <Feature Id="Program" Title="FV" Level="1">
{refs}
      <ComponentRef Id="StartMenuShortcut" />
    </Feature>
  </Product>
</Wix>""")


if __name__ == "__main__":
    main()
