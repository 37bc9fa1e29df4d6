#!/bin/bash
# Shares this computer's Garvanto Zelto database with the firm's other workstations, on
# Debian 12: installs, starts and enables the Firebird 3 server from Debian's packages, lets
# it accept connections from the network, moves the database where the server keeps its
# databases (a verified copy; the original is kept beside it under another name), creates
# a Firebird login for the program with a password asked here, and prints what to type on
# every workstation. Run it as root on the computer that holds the data, with the program
# closed:
#
#     sudo bash scripts/share_database.sh [database file]
#
# Without an argument the database is the one the program of the user who ran sudo works
# with (its settings file, or its data folder's db/Veverad.fdb).
#
# The password never goes on a command line: it is read from the terminal without echo
# (from standard input when that is no terminal) and handed to isql in a file only root
# can read, removed at the end.
#
# Settings from the environment, for trying the script elsewhere than on the system's own
# server (the test suite runs it against a server it starts itself):
#   SHARE_DB_NO_SYSTEM=1      leave the system alone: no root check, no packages, no
#                             change of firebird.conf, no systemctl, no change of owner
#   SHARE_DB_DATA_DIR         where the server keeps databases (/var/lib/firebird/3.0/data)
#   SHARE_DB_SERVER           how this script reaches the server ("localhost"; "host/port")
#   SHARE_DB_SYSDBA_FILE      the file holding the server administrator's password, as
#                             Debian writes it (/etc/firebird/3.0/SYSDBA.password)
#   SHARE_DB_ISQL             the isql program (isql-fb)
#   SHARE_DB_LOGIN            the login created for the program (GARVANTO)
set -euo pipefail
umask 077

NO_SYSTEM="${SHARE_DB_NO_SYSTEM:-}"
DATA_DIR="${SHARE_DB_DATA_DIR:-/var/lib/firebird/3.0/data}"
DATA_DIR="${DATA_DIR%/}"
SERVER="${SHARE_DB_SERVER:-localhost}"
SYSDBA_FILE="${SHARE_DB_SYSDBA_FILE:-/etc/firebird/3.0/SYSDBA.password}"
ISQL="${SHARE_DB_ISQL:-isql-fb}"
LOGIN="${SHARE_DB_LOGIN:-GARVANTO}"
FIREBIRD_CONF=/etc/firebird/3.0/firebird.conf
SERVICE=firebird3.0
PORT=3050

die() {
    echo "Błąd: $*" >&2
    exit 1
}

say() {
    echo "==> $*"
}

# One value of an ini file: section and key compared without regard to letter case, as the
# program reads them.
ini_value() {
    awk -v section="$2" -v key="$3" '
        { sub(/\r$/, "") }
        /^\[/ { inside = (tolower($0) == "[" tolower(section) "]"); next }
        inside {
            at = index($0, "=")
            if (at > 0 && tolower(substr($0, 1, at - 1)) == tolower(key)) {
                print substr($0, at + 1)
                exit
            }
        }' "$1"
}

# The data folder of the program of the user who ran sudo: the first of the places the
# program itself would choose that exists.
program_data_folder() {
    local user home base docs
    user="${SUDO_USER:-$(id -un)}"
    home="$(getent passwd "$user" | cut -d: -f6)"
    base="${XDG_DATA_HOME:-$home/.local/share}"
    for docs in "Documents/" "Dokumenty/" "Moje Dokumenty/" "My Documents/" ""; do
        if [[ -d "$base/${docs}Tavrenco/Garvanto Zelto" ]]; then
            echo "$base/${docs}Tavrenco/Garvanto Zelto"
            return
        fi
    done
}

# The database this computer's program works with.
find_database() {
    local folder ini server database
    folder="$(program_data_folder)"
    [[ -n "$folder" ]] || die "nie znaleziono folderu danych programu; proszę podać plik bazy jako argument"
    ini="$folder/Veverad.ini"
    database="$folder/db/Veverad.fdb"
    if [[ -f "$ini" ]]; then
        # Once shared, the settings name the file on the server: running the script again
        # only sets the login's password.
        server="$(ini_value "$ini" Connection Server)"
        database="$(ini_value "$ini" Connection Database)"
        [[ -n "$database" ]] || database="$folder/db/Veverad.fdb"
        if [[ -n "$server" && "$server" != localhost && "$database" != "$DATA_DIR"/* ]]; then
            die "program na tym komputerze łączy się z serwerem \"$server\"; proszę podać plik bazy jako argument"
        fi
    fi
    echo "$database"
}

# A secret from the terminal without echo, or a line of standard input when that is no
# terminal.
read_secret() {
    local value=""
    if [[ -t 0 ]]; then
        IFS= read -r -s -p "$1" value || true
        echo >&2
    else
        IFS= read -r value || true
    fi
    printf '%s' "$value"
}

# The text as an SQL string literal's content.
sql_text() {
    printf '%s' "${1//\'/\'\'}"
}

# The administrator password Debian keeps for the server (ISC_PASSWORD="..." in its file);
# asked when the file has none.
sysdba_password() {
    local password=""
    if [[ -r "$SYSDBA_FILE" ]]; then
        password="$(sed -n 's/^[[:space:]]*ISC_PASSWORD[[:space:]]*=[[:space:]]*//p' "$SYSDBA_FILE" | tail -n 1)"
        password="${password%\"}"
        password="${password#\"}"
    fi
    if [[ -z "$password" ]]; then
        password="$(read_secret "Hasło administratora serwera Firebird (SYSDBA): ")"
    fi
    [[ -n "$password" ]] || die "brak hasła administratora serwera Firebird"
    printf '%s' "$password"
}

# Runs an isql script held in a file only we can read; its output is shown on failure.
run_isql() {
    local output
    if ! output="$("$ISQL" -q -i "$1" 2>&1)"; then
        echo "$output" >&2
        return 1
    fi
    printf '%s\n' "$output"
}

wait_for_port() {
    local _
    for _ in $(seq 1 100); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# ---- the system's server -------------------------------------------------------------

prepare_server() {
    [[ "$(id -u)" -eq 0 ]] || die "proszę uruchomić skrypt jako root: sudo bash $0"
    if ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q "ok installed"; then
        say "Instalacja serwera Firebird 3 (firebird3.0-server)"
        apt-get update
        apt-get install -y firebird3.0-server
    fi
    # Debian's server listens on this computer only: the workstations need it on the network.
    local restart=""
    if grep -Eq '^[[:space:]]*RemoteBindAddress[[:space:]]*=' "$FIREBIRD_CONF"; then
        say "Serwer Firebird będzie przyjmował połączenia z sieci (RemoteBindAddress w $FIREBIRD_CONF)"
        [[ -e "$FIREBIRD_CONF.przed-udostepnieniem" ]] \
            || cp -p "$FIREBIRD_CONF" "$FIREBIRD_CONF.przed-udostepnieniem"
        sed -i -E 's/^([[:space:]]*RemoteBindAddress[[:space:]]*=.*)$/#\1/' "$FIREBIRD_CONF"
        restart=1
    fi
    say "Uruchomienie serwera Firebird i włączenie go przy starcie systemu"
    systemctl enable "$SERVICE"
    if [[ -n "$restart" ]]; then
        systemctl restart "$SERVICE"
    else
        systemctl start "$SERVICE"
    fi
    wait_for_port || die "serwer Firebird nie odpowiada na porcie $PORT (journalctl -u $SERVICE)"
}

# ---- the database --------------------------------------------------------------------

# Copies the database next to its place on the server, checks the copy byte for byte and
# only then gives it its name there. The original is left untouched.
copy_database() {
    local source="$1" target="$2" partial="$2.kopiowanie"
    if command -v fuser >/dev/null 2>&1 && fuser -s "$source" 2>/dev/null; then
        die "plik $source jest otwarty (program działa?); proszę zamknąć program i uruchomić skrypt ponownie"
    fi
    say "Kopiowanie bazy danych do $target"
    mkdir -p "$DATA_DIR"
    rm -f "$partial"
    cp "$source" "$partial"
    cmp -s "$source" "$partial" || { rm -f "$partial"; die "kopia pliku $source różni się od oryginału; nic nie zmieniono"; }
    if [[ -z "$NO_SYSTEM" ]]; then
        chown firebird:firebird "$partial"
        chmod 0660 "$partial"
    else
        chmod 0600 "$partial"
    fi
    mv -n "$partial" "$target"
    [[ ! -e "$partial" ]] || { rm -f "$partial"; die "plik $target już istnieje; nic nie zmieniono"; }
}

# ---- the program of the user whose data moved ---------------------------------------

# Gives a file made here by root the owner and group of the folder it lies in, so that the
# program of that folder's user goes on reading and writing it.
own_like_folder() {
    if [[ "$(id -u)" -eq 0 ]]; then
        chown --reference="$(dirname "$1")" "$1"
    fi
}

# The program's settings file when the moved database was that program's own working file
# (its data folder's db/Veverad.fdb, or the file its settings name): the program would
# otherwise go on looking for it there.
program_settings_of() {
    local source="$1" folder ini server database
    [[ "$(basename "$(dirname "$source")")" == db ]] || return 0
    folder="$(dirname "$(dirname "$source")")"
    ini="$folder/Veverad.ini"
    if [[ -f "$ini" ]]; then
        server="$(ini_value "$ini" Connection Server)"
        database="$(ini_value "$ini" Connection Database)"
        [[ -z "$server" || "$server" == localhost ]] || return 0
        [[ -z "$database" || "$database" -ef "$source" || "$database" == "$source" ]] || return 0
        [[ -n "$database" || "$(basename "$source")" == Veverad.fdb ]] || return 0
    elif [[ "$(basename "$source")" != Veverad.fdb ]]; then
        return 0
    fi
    echo "$ini"
}

# Points the program at the server: [Connection] names the host, the file there and the
# login; the password is not written (the connection window asks for it once and keeps it
# in the settings, readable by their owner alone). The other settings stay as they were.
point_program_at_server() {
    local ini="$1" host="$2" partial
    partial="$ini.udostepnianie"
    if [[ -f "$ini" ]]; then
        awk -v host="$host" -v database="$TARGET" -v user="$LOGIN" '
            function put() {
                print "Server=" host
                print "Database=" database
                print "User=" user
                done = 1
            }
            { line = $0; sub(/\r$/, "", line) }
            /^[[:space:]]*\[/ {
                name = line
                gsub(/^[[:space:]]*\[|\].*$/, "", name)
                gsub(/^[[:space:]]+|[[:space:]]+$/, "", name)
                inside = (tolower(name) == "connection")
                print line
                if (inside && !done)
                    put()
                next
            }
            inside {
                at = index(line, "=")
                if (at > 0) {
                    key = tolower(substr(line, 1, at - 1))
                    gsub(/[[:space:]]/, "", key)
                    if (key == "server" || key == "database" || key == "user" || key == "password")
                        next
                }
            }
            { print line }
            END {
                if (!done) {
                    print ""
                    print "[Connection]"
                    put()
                }
            }' "$ini" >"$partial"
    else
        printf '[Connection]\nServer=%s\nDatabase=%s\nUser=%s\n' "$host" "$TARGET" "$LOGIN" >"$partial"
    fi
    chmod 0600 "$partial"
    own_like_folder "$partial"
    mv -f "$partial" "$ini"
}

# ---- main ----------------------------------------------------------------------------

[[ "$LOGIN" =~ ^[A-Za-z][A-Za-z0-9_]{0,30}$ ]] || die "nieprawidłowa nazwa użytkownika \"$LOGIN\""
command -v "$ISQL" >/dev/null 2>&1 || [[ -z "$NO_SYSTEM" ]] || die "nie znaleziono programu $ISQL"

if [[ $# -ge 1 && -n "$1" ]]; then
    SOURCE="$1"
else
    SOURCE="$(find_database)"
fi
NAME="$(basename "$SOURCE")"
TARGET="$DATA_DIR/$NAME"
[[ "$NAME" == *.fdb || "$NAME" == *.FDB ]] || die "\"$SOURCE\" nie jest plikiem bazy danych (.fdb)"
if [[ -e "$TARGET" && -e "$SOURCE" ]] && ! [[ "$TARGET" -ef "$SOURCE" ]]; then
    die "w $DATA_DIR jest już plik $NAME, a $SOURCE nadal istnieje; nic nie zmieniono (aby tylko ustawić nowe hasło, proszę podać jako argument $TARGET)"
fi
if [[ ! -e "$TARGET" && ! -f "$SOURCE" ]]; then
    die "nie znaleziono pliku bazy danych $SOURCE"
fi

PASSWORD="$(read_secret "Nowe hasło użytkownika $LOGIN serwera bazy danych: ")"
[[ -n "$PASSWORD" ]] || die "hasło nie może być puste"
# isql takes a login's password in its CONNECT command, which has no way to write quotes.
[[ "$PASSWORD" != *[\'\"]* ]] || die "hasło nie może zawierać apostrofu ani cudzysłowu"
REPEATED="$(read_secret "To samo hasło jeszcze raz: ")"
[[ "$PASSWORD" == "$REPEATED" ]] || die "hasła się różnią; nic nie zmieniono"
unset REPEATED

[[ -n "$NO_SYSTEM" ]] || prepare_server
[[ -n "$NO_SYSTEM" ]] || command -v "$ISQL" >/dev/null 2>&1 || die "nie znaleziono programu $ISQL"
SYSDBA_PASSWORD="$(sysdba_password)"

SQL="$(mktemp)"
MOVED=""
DONE=""
# A copy made by a run that failed later is removed again: the original, left in place,
# stays the only database, and running the script again starts afresh.
cleanup() {
    rm -f "$SQL"
    if [[ -n "$MOVED" && -z "$DONE" ]]; then
        rm -f "$TARGET"
    fi
}
trap cleanup EXIT

if [[ ! -e "$TARGET" ]]; then
    copy_database "$SOURCE" "$TARGET"
    MOVED=1
else
    say "Baza danych jest już na serwerze: $TARGET"
fi
DATABASE="$(sql_text "$SERVER:$TARGET")"

# Whether the login is there already: then this run only gives it a new password, which
# every workstation has to be told.
cat >"$SQL" <<EOF
SET BAIL ON;
CONNECT '$DATABASE' USER 'SYSDBA' PASSWORD '$(sql_text "$SYSDBA_PASSWORD")';
SELECT 'LOGIN_ISTNIEJE' FROM SEC\$USERS WHERE SEC\$USER_NAME = '${LOGIN^^}';
EOF
HAD_LOGIN=""
if run_isql "$SQL" | grep -q LOGIN_ISTNIEJE; then
    HAD_LOGIN=1
fi

say "Użytkownik $LOGIN serwera bazy danych z prawami administratora serwera (wszystkich jego baz i użytkowników)"
# The administrator role in the server's own user list lets the login create databases,
# which restoring an archive and repairing the database do: the right to create databases
# alone is kept in the security database, which Debian's server does not open to isql.
cat >"$SQL" <<EOF
SET BAIL ON;
CONNECT '$DATABASE' USER 'SYSDBA' PASSWORD '$(sql_text "$SYSDBA_PASSWORD")';
CREATE OR ALTER USER $LOGIN PASSWORD '$(sql_text "$PASSWORD")' USING PLUGIN Srp GRANT ADMIN ROLE;
COMMIT;
GRANT RDB\$ADMIN TO USER $LOGIN;
COMMIT;
EOF
run_isql "$SQL" >/dev/null || die "nie udało się utworzyć użytkownika $LOGIN (komunikat serwera powyżej)"

# The program logs in the same way: the new login, the administrator role, the file
# through the server; and it finds its own tables there.
cat >"$SQL" <<EOF
SET BAIL ON;
CONNECT '$DATABASE' USER '$LOGIN' PASSWORD '$(sql_text "$PASSWORD")' ROLE 'RDB\$ADMIN';
SELECT 'WERSJA', MAX(VERSION) FROM VERSION;
EOF
run_isql "$SQL" | grep -q WERSJA \
    || die "baza $TARGET nie otwiera się przez serwer jako $LOGIN (komunikat serwera powyżej); oryginał $SOURCE pozostał na miejscu"
rm -f "$SQL"
unset PASSWORD SYSDBA_PASSWORD

# The original goes aside, so that a workstation left on "localhost" finds no stale copy
# to work in: the program then asks where the database is.
# The program on this computer reaches the server through the network, never through the
# embedded engine that "localhost" means to it.
PROGRAM_HOST="$SERVER"
[[ "$PROGRAM_HOST" != localhost ]] || PROGRAM_HOST=127.0.0.1
SETTINGS=""
if [[ -n "$MOVED" ]]; then
    SETTINGS="$(program_settings_of "$SOURCE")"
    ASIDE="$SOURCE.przeniesiona-$(date +%Y%m%d-%H%M%S)"
    mv "$SOURCE" "$ASIDE"
    say "Oryginalny plik zachowano jako $ASIDE"
    # A note beside the old place tells the program where the data went, so that it never
    # makes an empty database there.
    NOTE="$SOURCE.na-serwerze"
    printf 'Server=%s\nDatabase=%s\nUser=%s\n' "$PROGRAM_HOST" "$TARGET" "$LOGIN" >"$NOTE"
    chmod 0600 "$NOTE"
    own_like_folder "$NOTE"
fi
DONE=1
if [[ -n "$SETTINGS" ]]; then
    point_program_at_server "$SETTINGS" "$PROGRAM_HOST"
    say "Program na tym komputerze łączy się teraz z serwerem ($PROGRAM_HOST, $TARGET, użytkownik $LOGIN): ustawienia zapisano w $SETTINGS; przy pierwszym starcie zapyta o hasło"
fi

if [[ -n "$NO_SYSTEM" ]]; then
    HOST="$SERVER"
    ADDRESSES=""
else
    HOST="$(hostname)"
    ADDRESSES="$(hostname -I 2>/dev/null | xargs || true)"
fi

# This computer's program was set up above when its settings were found: it asks only for
# the password. Every other workstation is told what to type.
if [[ -n "$SETTINGS" ]]; then
    WHERE="Program na tym komputerze jest już ustawiony: przy pierwszym starcie zapyta tylko o hasło.
Na każdym innym stanowisku w programie"
else
    WHERE="Na każdym stanowisku, także na tym komputerze, w programie"
fi

if [[ -n "$HAD_LOGIN" && -z "$MOVED" ]]; then
    cat <<EOF

Hasło użytkownika $LOGIN serwera bazy danych zostało zmienione; stare hasło już nie działa.
Programy, które są teraz połączone z bazą, pracują dalej. Przy następnym uruchomieniu
(albo połączeniu z bazą) każde stanowisko, także ten komputer, powie, że zapisane hasło
nie jest już właściwe, i zapyta o nowe w oknie "Połączenie z bazą danych": proszę wpisać
to, które przed chwilą podano, i nacisnąć "Połącz".
EOF
    exit 0
fi

cat <<EOF

Baza danych jest udostępniona. $WHERE
BAZA DANYCH -> "Połączenie z bazą danych" proszę wpisać:
  Host:         $HOST${ADDRESSES:+   (albo adres tego komputera: $ADDRESSES)}
  Baza danych:  $TARGET
  Użytkownik:   $LOGIN
  Hasło:        to, które przed chwilą podano
i nacisnąć "Połącz".
Komputery w sieci łączą się z portem $PORT/tcp tego komputera: jeśli działa na nim zapora
sieciowa, musi ona przepuszczać ten port.
EOF
