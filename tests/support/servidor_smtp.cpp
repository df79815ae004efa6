// The aiosmtpd server of the mail tests.
#include "support/servidor_smtp.h"

#include "support/servidor_ftp.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace teste {

namespace {

// Runs a mail server as a Python child process and reads back what it saw. The constructor passes
// the script its settings as arguments and blocks until the script prints "pronto". From then on
// the two sides share only the temporary folder: the script writes the authority's certificate,
// one JSON file per accepted message and an event log there, and the accessors read those files
// afresh on each call. The destructor ends the child, which otherwise sleeps forever.
const char* const kServidor = R"(
import sys, os, ssl, json, base64, subprocess, time, email, email.policy
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
pasta, usuario, senha, porta, exigir = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5] == '1'
modo, falhas = sys.argv[6], [int(sys.argv[7])]
def p(n): return os.path.join(pasta, n)
def openssl(*a): subprocess.run(['openssl'] + list(a), check=True, capture_output=True)
openssl('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
        '-keyout', p('ac.key'), '-out', p('ac.pem'), '-days', '2', '-subj', '/CN=Autoridade de teste')
openssl('req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
        '-keyout', p('srv.key'), '-out', p('srv.csr'), '-subj', '/CN=127.0.0.1')
with open(p('ext.cnf'), 'w') as f:
    f.write('subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n')
openssl('x509', '-req', '-in', p('srv.csr'), '-CA', p('ac.pem'), '-CAkey', p('ac.key'), '-CAcreateserial',
        '-out', p('srv.pem'), '-days', '2', '-extfile', p('ext.cnf'))
os.makedirs(p('msgs'), exist_ok=True)
def evento(t):
    with open(p('eventos.txt'), 'a') as f: f.write(t + '\n')
class Autenticador:
    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login == usuario.encode() \
             and auth_data.password == senha.encode()
        evento('login-ok' if ok else 'login-recusado')
        return AuthResult(success=ok, handled=False)
class Tratador:
    async def handle_MAIL(self, server, session, envelope, address, options):
        evento('mail')
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return '250 OK'
    async def handle_DATA(self, server, session, envelope):
        evento('dados')
        if falhas[0] > 0:
            falhas[0] -= 1
            evento('recusado')
            return '451 Tente novamente'
        m = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        de = m['From'].addresses[0]
        partes = []
        # the headers of the parts as they were sent, not as the parser would write them
        for parte, crua in zip(m.iter_parts(), email.message_from_bytes(envelope.original_content).get_payload()):
            partes.append({'content_type': crua['Content-Type'], 'charset': parte.get_param('charset') or '',
                           'arquivo': parte.get_filename() or '',
                           'base64': base64.b64encode(parte.get_payload(decode=True) or b'').decode()})
        resp = m['Reply-To']
        r = {'nome': de.display_name, 'endereco': de.addr_spec, 'responder': resp.addresses[0].addr_spec if resp else '',
             'assunto': str(m['Subject']), 'para': envelope.rcpt_tos, 'partes': partes,
             'cc': [a.addr_spec for a in m['Cc'].addresses] if m['Cc'] else [],
             'textos': [{'tipo': t.get_content_type(), 'texto': t.get_content()} for t in m.walk()
                        if t.get_content_maintype() == 'text' and not t.get_filename()],
             'prioridade': str(m['X-Priority'] or ''), 'tls': server.transport.get_extra_info('ssl_object') is not None}
        n = len(os.listdir(p('msgs')))
        with open(p('msgs/%03d.json' % n), 'w') as f: json.dump(r, f)
        return '250 OK'
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(p('srv.pem'), p('srv.key'))
extra = dict(authenticator=Autenticador(), auth_required=True, auth_require_tls=(modo == 'starttls')) if exigir else {}
if modo == 'implicita':
    extra['ssl_context'] = ctx
elif modo == 'starttls':
    extra.update(tls_context=ctx, require_starttls=True)
c = Controller(Tratador(), hostname='127.0.0.1', port=porta, **extra)
c.start()
print('pronto', flush=True)
while True:
    time.sleep(3600)
)";

}  // namespace

// Under -c, sys.argv[0] is "-c", so the list given to start() lands in sys.argv[1] to sys.argv[7]
// in that order. A change to the list needs the same change where the script unpacks it. A failed
// start does not throw: porta_ stays 0, so ativo() returns false.
ServidorSmtp::ServidorSmtp(const QString& usuario, const QString& senha, bool exigirLogin, Seguranca seguranca,
                           int falhas) {
    const int porta = portaLivre();
    // Keeps Python's error output out of the stream searched for "pronto", and leaves it readable
    // on its own for erro_.
    processo_.setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's interpreter: the package installs the module for it, not for another python3 on PATH
    processo_.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromLatin1(kServidor), pasta_.path(), usuario, senha,
                     QString::number(porta), exigirLogin ? QStringLiteral("1") : QStringLiteral("0"),
                     seguranca == Seguranca::Implicita  ? QStringLiteral("implicita")
                     : seguranca == Seguranca::StartTls ? QStringLiteral("starttls")
                                                        : QStringLiteral("nenhuma"),
                     QString::number(falhas)});
    if (!processo_.waitForStarted(5000)) {
        erro_ = processo_.errorString();
        return;
    }
    // A wake-up may bring only part of a line, so this loops until a whole one is there. It gives
    // up when the child exits or 15 seconds pass without output; the script runs several openssl
    // commands before it prints.
    while (!processo_.canReadLine() && processo_.waitForReadyRead(15000)) {
    }
    // If the script died early, readLine() is empty and the Python traceback becomes the error
    // text.
    if (processo_.readLine().trimmed() == "pronto")
        porta_ = porta;
    else
        erro_ = QString::fromUtf8(processo_.readAllStandardError());
}

ServidorSmtp::~ServidorSmtp() {
    // Waiting here lets the child finish before the members are destroyed, pasta_ and its files
    // last.
    if (processo_.state() != QProcess::NotRunning) {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
}

// The script creates this file before it prints "pronto", so it exists once ativo() is true.
QString ServidorSmtp::arquivoAutoridade() const { return pasta_.filePath(QStringLiteral("ac.pem")); }

// The script names each file by the count already there, 000.json and then 001.json, so sorting by
// name gives arrival order up to 999.json. It writes the file before answering 250, so a client
// that has that reply will find its message here. Refused messages leave no file: with falhas at
// 2, the third DATA produces 000.json.
std::vector<QJsonObject> ServidorSmtp::mensagens() const {
    std::vector<QJsonObject> r;
    const QDir d(pasta_.filePath(QStringLiteral("msgs")));
    for (const QString& nome : d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(d.filePath(nome));
        if (f.open(QIODevice::ReadOnly))
            r.push_back(QJsonDocument::fromJson(f.readAll()).object());
    }
    return r;
}

QStringList ServidorSmtp::eventos() const {
    QFile f(pasta_.filePath(QStringLiteral("eventos.txt")));
    // The first event creates the log, so no file means nothing has happened yet.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Every event ends in a newline; without SkipEmptyParts, "mail\ndados\n" would give a third,
    // empty entry.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace teste
