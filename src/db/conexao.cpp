// Connections and transactions.
#include "db/interno.h"

#include <QRandomGenerator>
#include <thread>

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
    QString texto = QString::fromUtf8(buf).trimmed();
    if (!contexto.isEmpty())
        texto = contexto + QStringLiteral(": ") + texto;
    return Erro(texto, std::move(codigos));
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

}  // namespace fb

QString Parametros::nomeBanco() const {
    return host.trimmed().isEmpty() ? arquivo : host.trimmed() + QLatin1Char(':') + arquivo;
}

Conexao::Conexao(Modo modo) : modo_(modo), d_(std::make_unique<Impl>()) {}

Conexao::~Conexao() {
    try {
        fechar();
    } catch (...) {
    }
}

void Conexao::abrir(const Parametros& p) {
    fechar();
    parametros_ = p;
    const std::string nome = fb::utf8(p.nomeBanco());
    const std::string buf = fb::dpb(p);
    d_->att = fb::chamar([&](ThrowStatusWrapper* st) {
        return fb::provedor()->attachDatabase(st, nome.c_str(), static_cast<unsigned>(buf.size()),
                                              reinterpret_cast<const unsigned char*>(buf.data()));
    });
    if (modo_ != Modo::AutoCommit) {
        try {
            d_->tra = fb::iniciarTransacao(d_->att, modo_);
        } catch (...) {
            fechar();
            throw;
        }
    }
}

void Conexao::fechar() {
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

bool Conexao::aberta() const { return d_->att != nullptr; }

bool Conexao::emTransacao() const { return d_->tra != nullptr; }

void Conexao::confirmar() {
    if (!d_->tra)
        return;
    fb::chamar([&](ThrowStatusWrapper* st) { d_->tra->commit(st); });
    d_->tra = nullptr;
    d_->tra = fb::iniciarTransacao(d_->att, modo_);
}

void Conexao::desfazer() {
    if (!d_->tra)
        return;
    fb::chamar([&](ThrowStatusWrapper* st) { d_->tra->rollback(st); });
    d_->tra = nullptr;
    d_->tra = fb::iniciarTransacao(d_->att, modo_);
}

void Conexao::executar(const QString& sql) {
    if (!d_->att)
        throw Erro(QStringLiteral("Conexão fechada."));
    if (d_->tra) {
        fb::executarDireto(d_->att, d_->tra, sql);
        return;
    }
    Transacao t(*this);
    fb::executarDireto(d_->att, t.impl().tra, sql);
    t.confirmar();
}

Transacao::Transacao(Conexao& conexao) : conexao_(conexao), d_(std::make_unique<Impl>()) {
    if (!conexao.aberta())
        throw Erro(QStringLiteral("Conexão fechada."));
    d_->tra = fb::iniciarTransacao(conexao.impl().att, conexao.modo());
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
    fb::chamar([&](ThrowStatusWrapper* st) { d_->tra->commit(st); });
    d_->tra = nullptr;
}

void Transacao::desfazer() {
    if (!d_->tra)
        return;
    fb::chamar([&](ThrowStatusWrapper* st) { d_->tra->rollback(st); });
    d_->tra = nullptr;
}

bool Transacao::ativa() const { return d_->tra != nullptr; }

void repetirEmConflito(Conexao& conexao, const std::function<void()>& postagem, std::chrono::milliseconds limite) {
    static const QString sp = QStringLiteral("SP_REPETIR");
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        conexao.executar(QStringLiteral("SAVEPOINT ") + sp);
        try {
            postagem();
            conexao.executar(QStringLiteral("RELEASE SAVEPOINT ") + sp + QStringLiteral(" ONLY"));
            return;
        } catch (const Erro& e) {
            conexao.executar(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
            conexao.executar(QStringLiteral("RELEASE SAVEPOINT ") + sp + QStringLiteral(" ONLY"));
            if (!e.ehConflitoDeBloqueio() || std::chrono::steady_clock::now() >= fim)
                throw;
        } catch (...) {
            conexao.executar(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
            conexao.executar(QStringLiteral("RELEASE SAVEPOINT ") + sp + QStringLiteral(" ONLY"));
            throw;
        }
        // a short random pause, so two desks that met do not meet again
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + QRandomGenerator::system()->bounded(80)));
    }
}

}  // namespace db
