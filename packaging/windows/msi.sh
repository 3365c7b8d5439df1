#!/usr/bin/env bash
# Builds the Windows Installer package of Nimbra from nimbra.wxs with msitools' wixl:
#   bash packaging/windows/msi.sh <dir with nimbra.exe> <version: 1.00> <out.msi>
# The version becomes the package's ProductVersion (1.00 -> 1.0.0: Windows Installer compares
# numbers, and only the first three); its ProductCode is a UUID (version 5) made from the
# UpgradeCode and that version, new for each version and the same for each rebuild of one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd)
win=$(cd "$1" && pwd); version=$2; out=$3
[[ $version =~ ^([0-9]+)\.([0-9]+)$ ]] || { echo "msi.sh: a version is N.NN, not '$version'" >&2; exit 2; }
msi_version=$((10#${BASH_REMATCH[1]})).$((10#${BASH_REMATCH[2]})).0
upgrade_code=$(sed -n 's/^!define MSI_UPGRADE_CODE "{\(.*\)}"$/\1/p' "$here/common.nsh")
[[ -n $upgrade_code ]] || { echo "msi.sh: no MSI_UPGRADE_CODE in common.nsh" >&2; exit 1; }
product_code=$(/usr/bin/python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), "nimbra " + sys.argv[2])).upper())' \
  "$upgrade_code" "$msi_version")

work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -Werror -shared -static-libgcc -municode \
  "$here/msi_checks.c" -lmsi -o "$work/msi_checks.dll"
# wixl takes the files by names relative to the source's folder (it refuses absolute ones).
cp "$root/LICENSE" "$work/LICENSE.txt"
cp "$win/nimbra.exe" "$here/nimbra.ico" "$here/nimbra.wxs" "$work/"
(cd "$work" && wixl -a x64 -D Version="$msi_version" -D ProductCode="$product_code" -D UpgradeCode="$upgrade_code" \
  -D SizeKB=$(( ($(stat -c %s "$work/nimbra.exe") + $(stat -c %s "$work/LICENSE.txt") + 1023) / 1024 )) \
  -D Exe=nimbra.exe -D License=LICENSE.txt -D Icon=nimbra.ico -D ChecksDll=msi_checks.dll \
  -o nimbra.msi nimbra.wxs) >"$work/wixl.log" 2>&1 || { cat "$work/wixl.log" >&2; exit 1; }
# wixl moves RemoveExistingProducts after InstallFinalize when the source has a sequence of its
# own; in its standard place, after InstallValidate, the old version goes whole before the new
# one is written, so that nothing of it can stay behind.
msibuild "$work/nimbra.msi" -q "UPDATE InstallExecuteSequence SET Sequence = 1401 WHERE Action = 'RemoveExistingProducts'"
# The order that the checks need, as the package holds it.
order=$(msiinfo export "$work/nimbra.msi" InstallExecuteSequence | tr -d '\r' | sort -t$'\t' -k3 -n |
        awk -F'\t' '$3 ~ /^[0-9]+$/ {print $1}' | grep -xE 'CostFinalize|CheckNoExeInstall|CheckFolder|CheckNotRunning|SetInstallLocation|InstallValidate|RemoveExistingProducts|InstallInitialize' | tr '\n' ' ')
[[ $order == "CostFinalize CheckNoExeInstall CheckFolder CheckNotRunning SetInstallLocation InstallValidate RemoveExistingProducts InstallInitialize " ]] \
  || { echo "msi.sh: the package's actions run in the wrong order: $order" >&2; exit 1; }
mv "$work/nimbra.msi" "$out"
echo "$out: Nimbra $msi_version, ProductCode {$product_code}"
