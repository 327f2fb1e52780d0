"""Serves one manifest over HTTPS on 127.0.0.1 for the update-check tests.

Arguments: certificate chain, private key, manifest file. Prints the port it listens on, then serves until
it is killed.
"""

import http.server
import ssl
import sys


def main():
    certificate, key, manifest = sys.argv[1:4]

    with open(manifest, "rb") as file:
        body = file.read()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
