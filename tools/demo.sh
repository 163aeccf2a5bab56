#!/usr/bin/env bash
# The README's demo command: builds the terminal, sets up a demo reading room on an embedded
# SQLite database in demo/, and starts the kiosk there.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
bash tools/build.sh -DARVIK_WERROR=OFF

demo="$top/demo"
rm -rf "$demo"
mkdir -p "$demo/system" "$demo/machine/KelvaroSoft" "$demo/user" "$demo/odbc"

# The room's database, from the project's schema and sample data.
sqlite3 "$demo/arvik.db" < db/schema-sqlite.sql
sqlite3 "$demo/arvik.db" < db/demo-data.sql

# The ODBC data source "ArvikODBC" for it, through ODBCINI (no system file is touched).
driver=""
for f in /usr/lib/*/odbc/libsqlite3odbc.so /usr/lib/odbc/libsqlite3odbc.so; do
  if [ -e "$f" ]; then driver=$f; break; fi
done
[ -n "$driver" ] || { echo "The SQLite ODBC driver (libsqliteodbc) is missing." >&2; exit 1; }
cat > "$demo/odbc/odbc.ini" <<INI
[ArvikODBC]
Description=Arvik demo reading room
Driver=$driver
Database=$demo/arvik.db
NoCreat=1
Timeout=2000
INI
: > "$demo/odbc/odbcinst.ini"

# The settings file that ties this terminal to room 1 (server address 127.0.0.1).
printf '[参数]\nSERVERIP=127.0.0.1\nHIDEPEOPLE=5\n' > "$demo/system/Arvik.ini"

export ODBCINI="$demo/odbc/odbc.ini" ODBCSYSINI="$demo/odbc"
export ARVIK_SYSTEM_DIR="$demo/system" XDG_CONFIG_DIRS="$demo/machine" XDG_CONFIG_HOME="$demo/user"

# Machine-wide settings as an installed terminal has them: the connection (data source
# "ArvikODBC", login "sa", empty password, enciphered) in $demo/machine/KelvaroSoft/Arvik.conf,
# written by the settings command together with the factory fallback operator password. Once
# that file exists, a missing connection value is empty rather than built in, so a terminal whose
# campus-card settings were saved first would not find its database at the next start.
# No campus-card reader.
printf 'TelMorn\n' | "$top/build/bin/arvik-config" set-fallback-password

cat <<TXT
Demo reading room set up in $demo
  Readers: T0001 (teacher), S0001 (student), S0002 (card reported lost), S0003 (owes money),
           S0004 (already at a computer), V0001 (visitor); every password is 123456.
  Times (the computer's clock): teachers any day 00:00-23:59; students Monday to Saturday
           08:00-21:30; visitors Saturday and Sunday 09:00-17:00.
  Campus-card numbers (9 digits): 100000001 (T0001) to 100000006 (V0001), in that order.
  To close the kiosk: type SYSTEM as the reader code and the operator password 8888, then OK.
  Running tools/demo.sh again starts from scratch; to start this demo again as it is now, see
  "Starting the demo again" in README.md.
TXT

cd "$demo"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$top/build/bin/arvik-selfsign"
else
  echo "No display: starting the kiosk on a virtual X display (xvfb-run)."
  exec xvfb-run -a "$top/build/bin/arvik-selfsign"
fi
