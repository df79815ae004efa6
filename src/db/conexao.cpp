// Connections and transactions.
#include "db/interno.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace Firebird;

namespace db {

namespace fb {

IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util() { return master()->getUtilInterface(); }

IProvider* provedor() {
    static IProvider* p = master()->getDispatcher();
    return p;
}

QString textoConexaoPerdida() {
    return QStringLiteral("Conexão com o banco de dados perdida. A operação não foi concluída; "
                          "tente novamente.");
}

QString mensagemUsuario(const std::vector<long>& codigos, const QString& textoMotor) {
    auto tem = [&](long c) { return std::find(codigos.begin(), codigos.end(), c) != codigos.end(); };
    if (Erro(QString(), codigos).ehConexaoPerdida())
        return textoConexaoPerdida();
    if (tem(isc_lock_conflict) || tem(isc_update_conflict) || tem(isc_deadlock))
        return QStringLiteral("O registro está sendo alterado em outro terminal. Tente novamente.");
    if (tem(isc_except)) {
        // our own exceptions (triggers, procedures) carry the user's text: "exception N",
        // "-NAME", "-text", then where it was raised
        const QStringList linhas = textoMotor.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + 2 < linhas.size(); ++i) {
            if (!linhas[i].trimmed().startsWith(QLatin1String("exception")))
                continue;
            QString texto = linhas[i + 2].trimmed();
            if (texto.startsWith(QLatin1Char('-')))
                texto.remove(0, 1);
            if (!texto.isEmpty() && !texto.startsWith(QLatin1String("At ")))
                return texto;
            break;
        }
    }
    if (tem(isc_unique_key_violation) || tem(isc_no_dup))
        return QStringLiteral("Já existe um registro com este código.");
    if (tem(isc_foreign_key))
        return QStringLiteral("O registro está ligado a outros registros.");
    if (tem(isc_string_truncation))
        return QStringLiteral("Um texto informado é maior do que o campo aceita.");
    if (tem(isc_numeric_out_of_range) || tem(isc_arith_except))
        return QStringLiteral("Um valor informado está fora do intervalo que o campo aceita.");
    if (tem(isc_not_valid))
        return QStringLiteral("Um campo obrigatório não foi preenchido ou tem um valor não aceito.");
    if (tem(isc_login))
        return QStringLiteral("Usuário ou senha do banco de dados inválidos.");
    if (tem(isc_io_error))
        return QStringLiteral("Não foi possível abrir o arquivo do banco de dados.");
    if (tem(isc_dsql_relation_err) || tem(isc_dsql_field_err) || tem(isc_dsql_procedure_err))
        return QStringLiteral("A estrutura do banco de dados não está atualizada.");
    return QStringLiteral("Erro no banco de dados (código %1).").arg(codigos.empty() ? 0L : codigos.front());
}

Erro erroDe(IStatus* status, const QString& contexto) {
    std::vector<long> codigos;
    const intptr_t* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        const intptr_t tipo = *v++;
        switch (tipo) {
        case isc_arg_gds: codigos.push_back(static_cast<long>(*v++)); break;
        case isc_arg_cstring: v += 2; break;
        default: v += 1; break;
        }
    }
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, status);
    const QString motor = QString::fromUtf8(buf).trimmed();
    QString detalhe = motor;
    if (!contexto.isEmpty())
        detalhe = contexto + QStringLiteral(": ") + motor;
    registrarErro(detalhe);
    const QString mensagem = mensagemUsuario(codigos, motor);
    return Erro(mensagem, std::move(codigos), detalhe);
}

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

std::string bufferParametros(int tipo, const std::function<void(IXpbBuilder*, ThrowStatusWrapper*)>& preencher) {
    return chamar([&](ThrowStatusWrapper* st) {
        IXpbBuilder* b = util()->getXpbBuilder(st, tipo, nullptr, 0);
        try {
            preencher(b, st);
            std::string r(reinterpret_cast<const char*>(b->getBuffer(st)), b->getBufferLength(st));
            b->dispose();
            return r;
        } catch (...) {
            b->dispose();
            throw;
        }
    });
}

std::string dpb(const Parametros& p, const std::function<void(IXpbBuilder*, ThrowStatusWrapper*)>& extra) {
    return bufferParametros(IXpbBuilder::DPB, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
        b->insertString(st, isc_dpb_user_name, utf8(p.usuario).c_str());
        if (!p.senha.isEmpty())
            b->insertString(st, isc_dpb_password, utf8(p.senha).c_str());
        b->insertString(st, isc_dpb_lc_ctype, "UTF8");
        if (extra)
            extra(b, st);
    });
}

ITransaction* iniciarTransacao(IAttachment* att, Modo modo) {
    const std::string tpb = bufferParametros(IXpbBuilder::TPB, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
        b->insertTag(st, isc_tpb_write);
        b->insertTag(st, isc_tpb_read_committed);
        b->insertTag(st, isc_tpb_rec_version);
        b->insertTag(st, modo == Modo::Espera ? isc_tpb_wait : isc_tpb_nowait);
    });
    return chamar([&](ThrowStatusWrapper* st) {
        return att->startTransaction(st, static_cast<unsigned>(tpb.size()),
                                     reinterpret_cast<const unsigned char*>(tpb.data()));
    });
}

void executarDireto(IAttachment* att, ITransaction* tra, const QString& sql) {
    const std::string texto = utf8(sql);
    chamar([&](ThrowStatusWrapper* st) {
        att->execute(st, tra, 0, texto.c_str(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    });
}

namespace {

// Every open connection of the process, so that a loss one of them meets
// reaches the others to the same database (a server that went down took them all).
std::mutex travaRegistro;
std::vector<Conexao*>& registro() {
    static std::vector<Conexao*> r;
    return r;
}

}  // namespace

void notarPerda(Conexao& conexao, const Erro& e) {
    if (!e.ehConexaoPerdida() || !conexao.aberta())
        return;
    conexao.impl().perdida = true;
    const QString nome = conexao.parametros().nomeBanco();
    std::lock_guard<std::mutex> trava(travaRegistro);
    for (Conexao* outra : registro())
        if (outra != &conexao && outra->aberta() && outra->parametros().nomeBanco() == nome)
            outra->impl().verificar = true;
}

void notarPerdaCorrente(Conexao& conexao) {
    try {
        throw;
    } catch (const Erro& e) {
        notarPerda(conexao, e);
    } catch (...) {
    }
}

void retomar(Conexao& conexao) {
    Conexao::Impl& d = conexao.impl();
    if (d.falhaAbertura)
        throw *d.falhaAbertura;
    if (d.verificar && !d.perdida && d.att) {
        d.verificar = false;
        Status st;
        try {
            d.att->ping(&st);
        } catch (const FbException&) {
            d.perdida = true;
        }
    }
    if (!d.perdida)
        return;
    const Parametros p = conexao.parametros();
    struct Retomando {
        bool& b;
        explicit Retomando(bool& x) : b(x) { b = true; }
        ~Retomando() { b = false; }
    } retomando(d.retomando);
    try {
        conexao.abrir(p);  // releases the dead handles first
    } catch (...) {
        d.perdida = true;  // still unreachable: the next use tries again
        throw;
    }
}

}  // namespace fb

QString Parametros::nomeBanco() const {
    return host.trimmed().isEmpty() ? arquivo : host.trimmed() + QLatin1Char(':') + arquivo;
}

Conexao::Conexao(Modo modo) : modo_(modo), d_(std::make_unique<Impl>()) {
    std::lock_guard<std::mutex> trava(fb::travaRegistro);
    fb::registro().push_back(this);
}

Conexao::~Conexao() {
    {
        std::lock_guard<std::mutex> trava(fb::travaRegistro);
        std::vector<Conexao*>& r = fb::registro();
        r.erase(std::remove(r.begin(), r.end(), this), r.end());
    }
    try {
        fechar();
    } catch (...) {
    }
}

void Conexao::abrir(const Parametros& p) {
    aguardar();
    soltar();
    d_->falhaAbertura.reset();
    parametros_ = p;
    ligar();
}

void Conexao::abrirEmSegundoPlano(const Parametros& p) {
    aguardar();
    soltar();
    d_->falhaAbertura.reset();
    parametros_ = p;
    std::lock_guard<std::mutex> trava(d_->travaAbertura);
    // set before the thread starts: from here every use waits for it
    abrindo_.store(true, std::memory_order_release);
    d_->abertura = std::async(std::launch::async, [this] { ligar(); }).share();
}

void Conexao::aguardar() const {
    if (!abrindo_.load(std::memory_order_acquire))
        return;
    std::shared_future<void> abertura;
    {
        std::lock_guard<std::mutex> trava(d_->travaAbertura);
        abertura = d_->abertura;
    }
    if (abertura.valid())
        abertura.wait();
    std::lock_guard<std::mutex> trava(d_->travaAbertura);
    if (!d_->abertura.valid())
        return;  // another thread took the result
    d_->abertura = {};
    try {
        abertura.get();
    } catch (const Erro& e) {
        d_->falhaAbertura = e;
    } catch (const std::exception& e) {
        d_->falhaAbertura = Erro(QString::fromLocal8Bit(e.what()));
    }
    abrindo_.store(false, std::memory_order_release);
}

void Conexao::esperarAbertura() {
    aguardar();
    if (d_->falhaAbertura)
        throw *d_->falhaAbertura;
}

void Conexao::ligar() {
    const std::string nome = fb::utf8(parametros_.nomeBanco());
    const std::string buf = fb::dpb(parametros_);
    d_->quebrada = false;
    d_->perdida = false;
    d_->verificar = false;
    ++d_->geracao;
    d_->att = fb::chamar([&](ThrowStatusWrapper* st) {
        return fb::provedor()->attachDatabase(st, nome.c_str(), static_cast<unsigned>(buf.size()),
                                              reinterpret_cast<const unsigned char*>(buf.data()));
    });
    if (modo_ != Modo::AutoCommit) {
        try {
            d_->tra = fb::iniciarTransacao(d_->att, modo_);
        } catch (...) {
            soltar();
            throw;
        }
    }
}

void Conexao::fechar() {
    aguardar();
    d_->falhaAbertura.reset();
    soltar();
}

void Conexao::soltar() {
    d_->perdida = false;
    d_->verificar = false;
    if (d_->retomando) {
        // A reattachment after a loss may start inside one of these statements
        // (its first use after the loss), and callers keep them by reference
        // across calls: they are set aside, not destroyed, until the connection
        // closes. Their dead statements are freed then; one used again meanwhile
        // prepares itself on the new attachment.
        for (const auto& c : std::as_const(d_->preparadas))
            d_->antigas.push_back(c);
        d_->preparadas.clear();
    } else {
        // the statements belong to the attachment: freed while it is still there
        d_->preparadas.clear();
        d_->antigas.clear();
    }
    fb::Status st;
    if (d_->tra) {
        try {
            d_->tra->rollback(&st);
        } catch (const FbException&) {
            d_->tra->release();
        }
        d_->tra = nullptr;
    }
    if (d_->att) {
        try {
            d_->att->detach(&st);
        } catch (const FbException&) {
            d_->att->release();
        }
        d_->att = nullptr;
    }
}

bool Conexao::aberta() const {
    aguardar();
    return d_->att != nullptr;
}

bool Conexao::abertaOuAbrindo() const { return abrindo_.load(std::memory_order_acquire) || d_->att != nullptr; }

bool Conexao::emTransacao() const {
    aguardar();
    return d_->tra != nullptr;
}

namespace {

// After a commit or rollback the standing transaction starts again; when it
// cannot, the connection is marked broken so no later statement runs outside it.
void reiniciar(Conexao& c) {
    Conexao::Impl& d = c.impl();
    d.tra = nullptr;
    try {
        d.tra = fb::iniciarTransacao(d.att, c.modo());
    } catch (const Erro& e) {
        // a dead attachment is reattached at the next use instead
        if (e.ehConexaoPerdida())
            fb::notarPerda(c, e);
        else
            d.quebrada = true;
        throw;
    } catch (...) {
        d.quebrada = true;
        throw;
    }
}

void conferirInteira(const Conexao::Impl& d) {
    if (d.quebrada)
        throw Erro(QStringLiteral("A conexão com o banco de dados foi perdida. Feche o programa e entre novamente."));
}

}  // namespace

void Conexao::confirmar() {
    esperarAbertura();
    if (d_->perdida) {
        // what the dead attachment held was never committed: reattach, but
        // say so rather than report a commit of nothing as done
        fb::retomar(*this);
        throw Erro(fb::textoConexaoPerdida(), {isc_lost_db_connection});
    }
    conferirInteira(*d_);
    if (!d_->tra)
        return;
    fb::vigiar(*this, [&] { fb::chamar([&](ThrowStatusWrapper* st) { d_->tra->commit(st); }); });
    reiniciar(*this);
}

void Conexao::desfazer() {
    fb::retomar(*this);  // a dead attachment's work is undone already
    conferirInteira(*d_);
    if (!d_->tra)
        return;
    fb::vigiar(*this, [&] { fb::chamar([&](ThrowStatusWrapper* st) { d_->tra->rollback(st); }); });
    reiniciar(*this);
}

void Conexao::executar(const QString& sql) {
    fb::retomar(*this);
    if (!d_->att)
        throw Erro(QStringLiteral("Conexão fechada."));
    conferirInteira(*d_);
    if (d_->tra) {
        fb::vigiar(*this, [&] { fb::executarDireto(d_->att, d_->tra, sql); });
        return;
    }
    Transacao t(*this);
    fb::vigiar(*this, [&] { fb::executarDireto(d_->att, t.impl().tra, sql); });
    t.confirmar();
}

Consulta& Conexao::preparada(const QString& sql) {
    aguardar();
    auto it = d_->preparadas.find(sql);
    if (it == d_->preparadas.end())
        it = d_->preparadas.insert(sql, std::make_shared<Consulta>(*this, sql));
    return **it;
}

Transacao::Transacao(Conexao& conexao) : conexao_(conexao), d_(std::make_unique<Impl>()) {
    fb::retomar(conexao);
    if (!conexao.aberta())
        throw Erro(QStringLiteral("Conexão fechada."));
    d_->tra = fb::vigiar(conexao, [&] { return fb::iniciarTransacao(conexao.impl().att, conexao.modo()); });
}

Transacao::~Transacao() {
    if (d_->tra) {
        fb::Status st;
        try {
            d_->tra->rollback(&st);
        } catch (const FbException&) {
            d_->tra->release();
        }
    }
}

void Transacao::confirmar() {
    if (!d_->tra)
        throw Erro(QStringLiteral("Transação já encerrada."));
    fb::vigiar(conexao_, [&] { fb::chamar([&](ThrowStatusWrapper* st) { d_->tra->commit(st); }); });
    d_->tra = nullptr;
}

void Transacao::desfazer() {
    if (!d_->tra)
        return;
    fb::vigiar(conexao_, [&] { fb::chamar([&](ThrowStatusWrapper* st) { d_->tra->rollback(st); }); });
    d_->tra = nullptr;
}

bool Transacao::ativa() const { return d_->tra != nullptr; }

void repetirEmConflito(Conexao& conexao, const std::function<void()>& postagem, std::chrono::milliseconds limite) {
    static const QString sp = QStringLiteral("SP_REPETIR");
    // an attachment lost earlier (a server that came back) is made again first
    fb::retomar(conexao);
    Conexao::Impl& d = conexao.impl();
    conferirInteira(d);
    // Going back to the savepoint needs the standing transaction; on an
    // auto-commit connection the first statements would already be committed.
    if (!conexao.aberta() || !d.tra)
        throw Erro(QStringLiteral("Uma postagem precisa da transação da conexão principal."));
    // One savepoint name: an inner call would release the outer one's point.
    if (d.repetindo)
        throw Erro(QStringLiteral("Uma postagem não pode ser repetida dentro de outra."));
    struct Marca {
        bool& b;
        explicit Marca(bool& x) : b(x) { b = true; }
        ~Marca() { b = false; }
    } marca(d.repetindo);
    // The posting's own error is what the caller must see, even when going back fails too.
    auto voltar = [&] {
        try {
            conexao.executar(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
            conexao.executar(QStringLiteral("RELEASE SAVEPOINT ") + sp + QStringLiteral(" ONLY"));
            return true;
        } catch (...) {
            return false;
        }
    };
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        // prepared once for the connection: every posting takes and releases the point
        conexao.preparada(QStringLiteral("SAVEPOINT ") + sp).executar();
        try {
            postagem();
            conexao.preparada(QStringLiteral("RELEASE SAVEPOINT ") + sp + QStringLiteral(" ONLY")).executar();
            return;
        } catch (const Erro& e) {
            // a dead attachment has no savepoint left to go back to
            if (e.ehConexaoPerdida())
                throw;
            const bool voltou = voltar();
            if (!voltou || !e.ehConflitoDeBloqueio() || std::chrono::steady_clock::now() >= fim)
                throw;
        } catch (...) {
            voltar();
            throw;
        }
        // a short random pause, so two desks that met do not meet again
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + QRandomGenerator::system()->bounded(80)));
    }
}

}  // namespace db
