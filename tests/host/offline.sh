#!/bin/sh
# Runs a command in a network namespace of its own whose only interface is loopback, so that nothing the host
# tests start reaches another machine: every editor they open looks for its update, and the shipped plug-in
# names the maker's host, which the resolver would look up. As root a network namespace is enough; another user
# gets one inside a user namespace of its own.
#   tests/host/offline.sh COMMAND [ARGUMENTS...]
set -eu

namespaces="--net"
[ "$(id -u)" -eq 0 ] || namespaces="--user --map-root-user --net"

if ! unshare $namespaces true 2> /dev/null; then
    echo "offline: cannot make a network namespace (unshare $namespaces); the host tests run only inside one" >&2
    exit 1
fi

# Loopback starts down in a new namespace; the update test serves its manifest on it.
exec unshare $namespaces -- /bin/sh -c 'PATH="$PATH:/usr/sbin:/sbin" ip link set lo up && exec "$@"' offline "$@"
