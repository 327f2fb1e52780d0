"""Serves one manifest at the update check's path over HTTPS on 127.0.0.1 for the update-check tests.

Arguments: certificate chain, private key, manifest file and, optionally, the port (any free one when left
out). Prints the port it listens on, then serves until it is killed. While the manifest file is missing it answers
500, as a server in trouble does. Every answer to the manifest's path is written down, with its time and status, in
requests.log beside the manifest.
"""

import http.server
import os
import ssl
import sys
import time

MANIFEST_PATH = "/content/plugins/Mivo1/manifest.json"


def main():
    certificate, key, manifest = sys.argv[1:4]
    port = int(sys.argv[4]) if len(sys.argv) > 4 else 0

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path != MANIFEST_PATH:
                self.send_error(404)
                return
            # Read for every request, so that a test may change it between requests.
            try:
                with open(manifest, "rb") as file:
                    body = file.read()
            except FileNotFoundError:
                self.answered(500)
                self.send_error(500)
                return
            self.answered(200)
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def answered(self, status):
            with open(os.path.join(os.path.dirname(os.path.abspath(manifest)), "requests.log"), "a") as log:
                log.write(f"{time.time():.3f} {status}\n")

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
