/*
 * Checks that the update check's HTTPS fetch accepts a server only when its certificate's signer
 * is trusted by the system and the certificate names the host it was reached at. SetUp uses the
 * openssl tool to build a fresh certificate authority and two server certificates in a temporary
 * folder. startServer launches one TLS server process per certificate and reads its port, and
 * TearDown kills those processes before deleting the folder. The first test runs a
 * RecordingUpdateCheck against a server the system does not trust. The second runs the fetch
 * program in a private mount namespace where the system bundle is replaced by the test authority,
 * so only the host name decides.
 */
#include "EditorTestAccess.h"
#include "RequestTestSupport.h"

#include <gtest/gtest.h>

using namespace RequestTestSupport;

namespace
{
// Each bracketed section is chosen by an -extensions argument below. "authority" may sign
// certificates. "loopback" is a server certificate whose subjectAltName matches 127.0.0.1.
// "stranger" names another host, so it fails the host check even when its signer is trusted.
const char* const certificateConfig = R"(
[req]
distinguished_name = name
prompt = no
[name]
CN = Mivo1 test authority
[authority]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[loopback]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
[stranger]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:other.example
)";

// A certificate authority of the test's own, unknown to the system, with two server certificates it signed: one
// for 127.0.0.1 and one for another name. Each server is a TLS server on 127.0.0.1 serving one manifest.
class HttpsManifest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile picks an unused name, so a leftover folder from an earlier run
        // is never reused.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("mivo-tls", "");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (file ("openssl.cnf").replaceWithText (certificateConfig));
        // Every server started by this fixture serves this one manifest, announcing version
        // 1.0.61.
        ASSERT_TRUE (file ("manifest.json").replaceWithText (manifestText ("1.0.61")));

        // Makes a self-signed authority with a P-256 key, valid for two days. The key is left
        // unencrypted (-nodes) so that the later signing step needs no passphrase.
        ASSERT_TRUE (run ({ MIVO_TEST_OPENSSL, "req", "-x509", "-config", path ("openssl.cnf"), "-extensions",
                            "authority", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                            "-keyout", path ("authority.key"), "-out", path ("authority.pem"), "-days", "2" }));

        // An ASSERT inside the loop ends SetUp at the first failure, and the streamed name tells
        // which certificate could not be made.
        for (auto* name : { "loopback", "stranger" })
            ASSERT_TRUE (signServerCertificate (name)) << name;
    }

    void TearDown() override
    {
        // Servers are killed before the folder that holds their keys is deleted, and each is given
        // up to 2 s to exit.
        for (auto& server : servers)
        {
            server->kill();
            server->waitForProcessToFinish (2000);
        }

        folder.deleteRecursively();
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    // Returns true only if the command started, exited within 20 s and returned exit code 0. When
    // output is given, it receives everything the command wrote.
    static bool run (const juce::StringArray& command, juce::String* output = nullptr)
    {
        juce::ChildProcess process;

        if (! process.start (command))
            return false;

        // This reads until the process closes its output, so it blocks until then; the 20 s limit
        // below bounds only the wait for exit.
        const auto text = process.readAllProcessOutput();

        if (output != nullptr)
            *output = text;

        return process.waitForProcessToFinish (20000) && process.getExitCode() == 0;
    }

    // Makes a key and a signing request for the name, then has the authority sign it using the
    // extensions section of that same name. The serial is the name's hash masked to its low 16
    // bits, so it is never negative.
    bool signServerCertificate (const juce::String& name)
    {
        return run ({ MIVO_TEST_OPENSSL, "req", "-new", "-config", path ("openssl.cnf"), "-newkey", "ec", "-pkeyopt",
                      "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=" + name, "-keyout", path (name + ".key"),
                      "-out", path (name + ".csr") }) &&
               run ({ MIVO_TEST_OPENSSL, "x509", "-req", "-in", path (name + ".csr"), "-CA", path ("authority.pem"),
                      "-CAkey", path ("authority.key"), "-set_serial", juce::String (name.hashCode() & 0xffff), "-days",
                      "2", "-extfile", path ("openssl.cnf"), "-extensions", name, "-out", path (name + ".pem") });
    }

    // Starts a TLS server with the named certificate; its manifest address, or an empty URL.
    juce::URL startServer (const juce::String& certificate)
    {
        // The process is kept in servers so that TearDown can kill it.
        auto server = std::make_unique<juce::ChildProcess>();

        if (! server->start ({ MIVO_TEST_PYTHON, MIVO_TLS_SERVER_SCRIPT, path (certificate + ".pem"),
                               path (certificate + ".key"), path ("manifest.json") },
                             juce::ChildProcess::wantStdOut))
            return {};

        juce::String port;

        // The server's first line of output is read one byte at a time and taken as its port. If
        // the server ends before printing, port stays empty, getIntValue gives 0 and an empty URL
        // is returned.
        for (char c = 0; server->readProcessOutput (&c, 1) == 1 && c != '\n';)
            port += c;

        // The process is stored even when no port was read, so TearDown still reaps it.
        servers.push_back (std::move (server));
        return port.getIntValue() > 0
                   ? juce::URL ("https://127.0.0.1:" + port.trim() + "/content/plugins/Mivo1/manifest.json")
                   : juce::URL();
    }

    // Runs the real fetch in a private mount namespace whose certificate bundle holds only the test's authority.
    juce::String fetchTrustingTheTestAuthority (const juce::URL& address)
    {
        juce::String output;
        // The shell gets its own mount namespace, so binding authority.pem over the system bundle
        // is seen only by that shell and the fetch it execs. "sh" fills $0, so $1 to $3 are the
        // three arguments that follow. The exit status is ignored, and only the printed output is
        // compared.
        run ({ "/usr/bin/unshare", "--mount", "--", "/bin/sh", "-c",
               "mount --bind \"$1\" /etc/ssl/certs/ca-certificates.crt && exec \"$2\" \"$3\"", "sh",
               path ("authority.pem"), MIVO_FETCH_MANIFEST, address.toString (false) },
             &output);
        return output.trim();
    }

    static bool canMakeMountNamespaces()
    {
        // Binding the bundle onto itself changes nothing, but it succeeds only where private mount
        // namespaces and bind mounts are permitted.
        return run ({ "/usr/bin/unshare", "--mount", "--", "/bin/sh", "-c",
                      "mount --bind /etc/ssl/certs/ca-certificates.crt /etc/ssl/certs/ca-certificates.crt" });
    }

    juce::File folder;
    std::vector<std::unique_ptr<juce::ChildProcess>> servers;
};

TEST_F (HttpsManifest, AServerTheSystemDoesNotTrustFailsTheCheck)
{
    const auto address = startServer ("loopback");
    ASSERT_FALSE (address.isEmpty());
    RecordingUpdateCheck recorded (address);

    recorded.check.startUpdateCheck();

    ASSERT_TRUE (recorded.runUntilIdle (10000));
    // Not done, with one failure counted, shows the TLS error was applied as an ordinary failed
    // check.
    EXPECT_FALSE (EditorTestAccess::isDone (recorded.check));
    EXPECT_FALSE (recorded.check.isUpdateAvailable());
    EXPECT_EQ (EditorTestAccess::getFailureCount (recorded.check), 1);
}

TEST_F (HttpsManifest, AServerTrustedOnlyInsideTheTestSucceedsWhenItsCertificateNamesTheHost)
{
    if (! canMakeMountNamespaces())
        GTEST_SKIP() << "needs the right to make a private mount namespace (root)";

    const auto loopback = startServer ("loopback");
    const auto stranger = startServer ("stranger");
    ASSERT_FALSE (loopback.isEmpty());
    ASSERT_FALSE (stranger.isEmpty());

    EXPECT_EQ (fetchTrustingTheTestAuthority (loopback), "ok 1.0.61 " + linuxDownloadLink());
    // The stranger certificate has the same trusted signer as loopback, so this failure comes only
    // from its name not matching 127.0.0.1.
    EXPECT_EQ (fetchTrustingTheTestAuthority (stranger), "failed");
}
}
