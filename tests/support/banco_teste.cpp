#include "support/banco_teste.h"

#include "core/instalacao.h"
#include "db/motor.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <stdexcept>

namespace teste {

QString pastaDados() {
    QString p = qEnvironmentVariable("OMBRISA_TESTE_DIR");
    if (p.isEmpty())
        p = QDir::tempPath() + QStringLiteral("/ombrisa-teste");
    QDir().mkpath(p);
    return p;
}

QString garantirModelo() {
    const QString modelo = pastaDados() + QStringLiteral("/modelo.fdb");
    QLockFile trava(pastaDados() + QStringLiteral("/modelo.lock"));
    trava.setStaleLockTime(0);
    trava.lock();
    if (!QFile::exists(modelo)) {
        const QString temporario = pastaDados() + QStringLiteral("/modelo-novo.fdb");
        QFile::remove(temporario);
        db::Parametros p;
        p.arquivo = temporario;
        core::criarBancoNovo(p, {QStringLiteral("principal"), QStringLiteral("relatorio")});
        if (!QFile::rename(temporario, modelo))
            throw std::runtime_error("cannot put the template database in place");
    }
    return modelo;
}

BancoTeste::BancoTeste(const QString& pastaBase)
    : dir_((pastaBase.isEmpty() ? pastaDados() : pastaBase) + QStringLiteral("/banco-XXXXXX")) {
    arquivo_ = dir_.path() + QStringLiteral("/base.fdb");
    if (!QFile::copy(garantirModelo(), arquivo_))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(arquivo_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

db::Parametros BancoTeste::parametros() const {
    db::Parametros p;
    p.arquivo = arquivo_;
    return p;
}

QString linhasConsulta(db::Conexao& conexao, const QString& consulta) {
    QStringList r;
    {
        db::Consulta q(conexao, consulta);
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
    }
    conexao.desfazer();
    return r.join(QLatin1Char(';'));
}

}  // namespace teste
