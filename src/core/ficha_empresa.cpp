// The store sheet of the "Empresa" page.
#include "core/ficha_empresa.h"

namespace core {

QList<QPair<QString, QString>> fichaEmpresa(db::Conexao& conexao, const QString& codigoLoja) {
    // The labels hold accents and are read back as UTF-8, while the column names are plain ASCII.
    // One table feeds both the select and the result, so a row added here needs an existing column
    // of c000004.
    static const QPair<const char*, const char*> kLinhas[] = {
        {"EMPRESA", "FILIAL"}, {"ENDEREÇO", "ENDERECO"}, {"BAIRRO", "BAIRRO"},
        {"CIDADE", "CIDADE"},  {"CEP", "CEP"},            {"TELEFONE", "TELEFONE"},
        {"RESPONSÁVEL", "RESPONSAVEL"}, {"IE", "IE"}, {"IM", "INSC_MUNICIPAL"},
        {"CNPJ", "CNPJ"}, {"E-MAIL", "EMAIL"}, {"RAMO ATIVIDADE", "ATIVIDADE"},
    };
    QStringList colunas;
    for (const auto& l : kLinhas)
        colunas << QString::fromLatin1(l.second);
    // Only the fixed names above are spliced into the SQL; the store code travels as a parameter.
    db::Consulta q(conexao, QStringLiteral("select %1 from c000004 where CODIGO = :C").arg(colunas.join(QStringLiteral(", "))));
    q.param(QStringLiteral("C"), codigoLoja);
    QList<QPair<QString, QString>> r;
    if (!q.proxima())
        return r;
    for (const auto& l : kLinhas)
        r.append({QString::fromUtf8(l.first), q.texto(QString::fromLatin1(l.second))});
    return r;
}

std::optional<QString> faltaNaEmpresaEmitente(db::Conexao& conexao, const QString& codigoLoja) {
    // Shared ending of each refusal below, so the beginnings carry no final punctuation.
    const QString onde = QStringLiteral(" em Cadastros → Empresa (EMPRESAS/EMITENTES | Ficha de Cadastro) antes de "
                                        "gerar a nota fiscal!");
    db::Consulta q(conexao, QStringLiteral("select UF, CRT, ENDERECO_NUMERO from c000004 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigoLoja);
    // The checks run in a fixed order and stop at the first gap, so a store missing both UF and
    // CRT is told about UF first.
    if (!q.proxima())
        return QStringLiteral("Cadastre a empresa emitente") + onde;
    if (q.texto(QStringLiteral("UF")).trimmed().isEmpty())
        return QStringLiteral("Informe o estado da empresa emitente (campo \"UF:\")") + onde;
    const QString crt = q.texto(QStringLiteral("CRT")).trimmed();
    // Anything but exactly 1, 2 or 3 after trimming counts as not filled: " 3 " passes, while a
    // blank or "4" is refused.
    if (crt != QLatin1String("1") && crt != QLatin1String("2") && crt != QLatin1String("3"))
        return QStringLiteral("Informe o regime tributário da empresa emitente (campo \"CRT\")") + onde;
    if (q.texto(QStringLiteral("ENDERECO_NUMERO")).trimmed().isEmpty())
        return QStringLiteral("Informe o número do endereço da empresa emitente (campo \"Número:\" do "
                              "endereço)") + onde;
    return std::nullopt;
}

bool mesmoEstado(const QString& ufCliente, const QString& ufLoja) {
    const QString cliente = ufCliente.trimmed().toUpper();
    // The leniency is one-sided: a blank client state matches whatever the store has, but a client
    // in "SP" against a store with a blank state gives false. Case and outer spaces don't matter,
    // so "sp " equals "SP".
    return cliente.isEmpty() || cliente == ufLoja.trimmed().toUpper();
}

}  // namespace core
