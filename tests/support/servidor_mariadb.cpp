/*
 * Provides one MariaDB server shared by the test programs of a machine, plus helpers that fill and
 * compare fixture databases in it. The first caller builds the data folder, starts the server
 * detached and creates a user for reading; a marker file records completion, and a file lock makes
 * simultaneous callers take turns. Statements run through the command-line client as root over the
 * Unix socket, while tests get TCP access details for the limited user. The helpers need the
 * server up, so garantirServidorMariaDB comes first.
 */
#include "support/servidor_mariadb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace teste {

namespace {

// One server for every test program and worktree of the machine: a port and
// folder of its own, so a MariaDB the machine runs for itself is never touched.
constexpr unsigned short kPorta = 3316;
// Parent of the data folder, socket, pid file, error log and marker; the lock file lies beside it,
// at the same path with .lock added.
const QString kPasta = QStringLiteral("/tmp/ombrisa-mariadb");
const QString kUsuario = QStringLiteral("ombrisa_pdv");
const QString kSenha = QStringLiteral("leitura-pdv-teste");

QString soquete() { return kPasta + QStringLiteral("/mariadb.sock"); }

bool responde() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kPorta);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// The administrator's client through the server's socket; false with the
// error text in `erro`.
bool rodar(const QString& sql, QString* saida, QString* erro) {
    QProcess p;
    // MariaDB programs accept --no-defaults only as the first argument; it keeps the machine's
    // option files from changing the user, socket or output format.
    p.start(QStringLiteral("/usr/bin/mariadb"),
            {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + soquete(), QStringLiteral("--user=root"),
             QStringLiteral("--batch"), QStringLiteral("--skip-column-names")});
    if (!p.waitForStarted(30000)) {
        if (erro)
            *erro = QStringLiteral("o cliente mariadb não iniciou: ") + p.errorString();
        return false;
    }
    // The statements go to the client's standard input. Closing the write channel gives it the end
    // of input, without which it would wait for more and not exit.
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardOutput());
    const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && erro)
        *erro = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return ok;
}

bool iniciar(QString* motivo) {
    const QString dados = kPasta + QStringLiteral("/dados");
    // Written last, after the user exists, so its presence means that data folder and user are
    // both complete.
    const QString pronto = kPasta + QStringLiteral("/pronto");
    QStringList usuario;
    if (getuid() == 0)
        usuario << QStringLiteral("--user=root");  // the server refuses root unless told
    if (!QFile::exists(pronto)) {
        // a data folder left half made by an interrupted start is made again
        QDir(dados).removeRecursively();
        QDir().mkpath(dados);
        QProcess init;
        init.setStandardInputFile(QProcess::nullDevice());
        // The "normal" method gives root a passwordless login instead of tying it to the Unix root
        // account, so rodar() can connect as root from whatever account the tests run under.
        init.start(QStringLiteral("/usr/bin/mariadb-install-db"),
                   QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dados,
                               QStringLiteral("--auth-root-authentication-method=normal"),
                               QStringLiteral("--skip-test-db")} +
                       usuario);
        if (!init.waitForFinished(300000) || init.exitCode() != 0) {
            *motivo = QStringLiteral("mariadb-install-db falhou: ") + QString::fromUtf8(init.readAllStandardError());
            return false;
        }
    }
    QProcess p;
    p.setProgram(QStringLiteral("/usr/sbin/mariadbd"));
    p.setArguments(QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dados,
                               QStringLiteral("--socket=") + soquete(), QStringLiteral("--port=%1").arg(kPorta),
                               QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--skip-name-resolve"),
                               QStringLiteral("--pid-file=") + kPasta + QStringLiteral("/mariadb.pid"),
                               QStringLiteral("--log-error=") + kPasta + QStringLiteral("/erro.log")} +
                   usuario);
    // the server outlives the test, as the Firebird server does: it must not
    // hold the test's output open
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!p.startDetached()) {
        *motivo = QStringLiteral("mariadbd não iniciou");
        return false;
    }
    // a loaded machine under the sanitizers may take long to open the port
    for (int i = 0; i < 1200 && !(responde() && QFile::exists(soquete())); ++i)
        QThread::msleep(100);
    // The wait above lasts up to 1200 times 100 ms, about two minutes, and wants both the port and
    // the socket file, since rodar() needs the latter.
    if (!responde()) {
        *motivo = QStringLiteral("mariadbd não respondeu em 127.0.0.1:%1 (veja %2/erro.log)").arg(kPorta).arg(kPasta);
        return false;
    }
    if (!QFile::exists(pronto)) {
        QString erro;
        if (!rodar(QStringLiteral("create user if not exists '%1'@'127.0.0.1' identified by '%2';")
                       .arg(kUsuario, kSenha),
                   nullptr, &erro)) {
            *motivo = QStringLiteral("usuário de teste não criado: ") + erro;
            return false;
        }
        QFile f(pronto);
        f.open(QIODevice::WriteOnly);
    }
    return true;
}

}  // namespace

std::optional<AcessoMariaDB> garantirServidorMariaDB(QString* motivo) {
    QString razao;
    const auto falha = [&](const QString& r) {
        if (motivo)
            *motivo = QStringLiteral("servidor MariaDB indisponível: ") + r;
        return std::nullopt;
    };
    if (!QFile::exists(QStringLiteral("/usr/sbin/mariadbd")) || !QFile::exists(QStringLiteral("/usr/bin/mariadb")))
        return falha(QStringLiteral("mariadb-server não está instalado (scripts/install-deps)"));
    QDir().mkpath(kPasta);
    // two test programs starting at once: one starts the server, the other waits for it
    const int trava = ::open((kPasta + QStringLiteral(".lock")).toLocal8Bit().constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    // flock blocks until the other program closes its descriptor. O_CLOEXEC keeps the detached
    // server from inheriting this one, which would hold the lock for as long as the server lived.
    if (trava < 0 || ::flock(trava, LOCK_EX) != 0) {
        if (trava >= 0)
            ::close(trava);
        return falha(QStringLiteral("trava %1.lock").arg(kPasta));
    }
    // Checked under the lock: a program that had to wait finds the port answering and the marker
    // present, and skips the start.
    const bool ok = (responde() && QFile::exists(kPasta + QStringLiteral("/pronto"))) || iniciar(&razao);
    ::close(trava);
    if (!ok)
        return falha(razao);
    AcessoMariaDB a;
    a.porta = kPorta;
    a.usuario = kUsuario;
    a.senha = kSenha;
    return a;
}

QString executarMariaDB(const QString& sql) {
    QString erro;
    // A client that failed without printing anything still yields "falhou", so that failure is not
    // mistaken for the empty text of success.
    return rodar(sql, nullptr, &erro) ? QString() : (erro.isEmpty() ? QStringLiteral("falhou") : erro);
}

QString criarBaseEmporium(const QString& nome) {
    // Dropping first makes the call repeatable under the same name, with the rows of an earlier
    // run gone. There are no foreign keys, so fixture rows can be inserted in whatever table
    // order. The grant comes last, and the client abandons the script at the first error.
    return executarMariaDB(QStringLiteral(R"(
drop database if exists `%1`;
create database `%1` character set utf8mb4;
use `%1`;
create table sale (ticket_number int not null, start_time datetime not null, store_key int not null,
  POS_NUMBER int not null, customer_id varchar(20), amount_due decimal(12,2), discount decimal(12,2),
  increase decimal(12,2));
create table sale_item (ticket_number int not null, store_key int not null, voided int not null default 0,
  POS_NUMBER int not null, start_time datetime not null, sequence int not null, plu_id bigint,
  quantity decimal(12,3), unit_price decimal(12,2), amount decimal(12,2), tax_percent decimal(5,2),
  discount decimal(12,2), desc_plu varchar(120), sku_id varchar(20));
create table plu (id bigint primary key, tax_type_key int, fiscal_class varchar(20), quantity decimal(12,3),
  quantity_min decimal(12,3));
create table tax_type (tax_type_key int primary key, pos_id int, percent decimal(5,2), description varchar(40));
create table customer (customer_key int primary key, customer_id varchar(20), customer_name varchar(120),
  customer_city varchar(60), customer_state varchar(2), customer_email varchar(80), customer_phone1 varchar(20),
  customer_phone2 varchar(20), customer_country_code int, customer_state_code int, customer_city_code int);
create table customer_address (customer_key int, custaddr_address varchar(120), custaddr_number varchar(10),
  custaddr_comple varchar(60), custaddr_neig varchar(60), custaddr_city varchar(60), custaddr_state varchar(2),
  custaddr_zip varchar(10), custaddr_phone_number varchar(20));
create table customer_sku (customer_key int, customer_sku_id varchar(20), customer_sku_type_key int);
grant select on `%1`.* to '%2'@'127.0.0.1';
)")
                               .arg(nome, kUsuario));
}

QString somaBaseEmporium(const QString& nome) {
    QString saida, erro;
    // EXTENDED reads the rows and computes the sums instead of using stored ones. The output has
    // one line per table, name then checksum, so two calls on the same database compare equal
    // while the rows are unchanged.
    if (!rodar(QStringLiteral("checksum table `%1`.sale, `%1`.sale_item, `%1`.plu, `%1`.tax_type, `%1`.customer, "
                              "`%1`.customer_address, `%1`.customer_sku extended;")
                   .arg(nome),
               &saida, &erro))
        return QStringLiteral("erro: ") + erro;
    return saida;
}

}  // namespace teste
