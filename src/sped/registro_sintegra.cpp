#include "sped/registro_sintegra.h"

#include "core/codigos.h"
#include "core/numeros.h"

#include <QDateTime>

namespace sped {

void entregarLinha(ContextoRegistro& contexto, const QString& resposta, const std::function<QString()>& bloco,
                   QString& erro, int& aceitos, int& recusados, bool& resultado) {
    if (contexto.gravar(resposta)) {
        ++aceitos;
        return;
    }
    ++recusados;
    resultado = false;
    erro += bloco();
}

void vincularPeriodo(db::Consulta& consulta, const ContextoRegistro& contexto) {
    consulta.param(QStringLiteral("INICIO"), QDateTime(contexto.inicio, QTime(0, 0)))
        .param(QStringLiteral("DEPOIS"), QDateTime(contexto.fim.addDays(1), QTime(0, 0)));
}

QString textoValor(const db::Consulta& consulta, const QString& coluna) {
    return consulta.moeda(coluna).texto(2, u',');
}

QString textoQuantidade(const db::Consulta& consulta, const QString& coluna) {
    return consulta.moeda(coluna).texto(3, u',');
}

QString textoNumero(const db::Consulta& consulta, const QString& coluna) {
    return consulta.ehNulo(coluna) ? QString() : core::FloatToStr(consulta.real(coluna));
}

QString textoAliquota(const db::Consulta& consulta, const QString& coluna) {
    return core::FloatToStr(consulta.real(coluna) * 100);
}

ParceirosSintegra::ParceirosSintegra(db::Transacao& transacao, bool fornecedor)
    : consulta_(transacao,
                fornecedor ? QStringLiteral("select CNPJ as DOCUMENTO, IE, UF, NOME from c000009 where CODIGO = :C")
                           : QStringLiteral("select CPF as DOCUMENTO, '' as IE, UF, NOME from c000007 "
                                            "where CODIGO = :C")) {}

const ParceiroSintegra& ParceirosSintegra::ler(const QString& codigoCliente) {
    const QString codigo = core::zerarcodigo(codigoCliente.trimmed(), 6);
    const auto it = lidos_.constFind(codigo);
    if (it != lidos_.constEnd())
        return *it;
    ParceiroSintegra p;
    consulta_.param(QStringLiteral("C"), codigo);
    if (consulta_.proxima()) {
        p.documento = consulta_.texto(QStringLiteral("DOCUMENTO"));
        p.ie = consulta_.texto(QStringLiteral("IE"));
        p.uf = consulta_.texto(QStringLiteral("UF"));
        p.nome = consulta_.texto(QStringLiteral("NOME"));
    }
    consulta_.fechar();
    return *lidos_.insert(codigo, p);
}

QString numeroNotaRegistro(const QString& numero) { return numero.right(7).trimmed(); }

QString blocoErroRegistro(const QString& titulo, const QStringList& linhas) {
    constexpr int kLargura = 78;
    QString r = QLatin1Char('\r') + titulo.leftJustified(kLargura, u'-') + QLatin1Char('\r');
    for (const QString& l : linhas)
        r += l + QLatin1Char('\r');
    return r + QString(kLargura, u'-');
}

}  // namespace sped
