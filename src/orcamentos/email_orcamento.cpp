/*
 * Renders a quote's A4 page to a PDF under the application folder and hands the file to the
 * mailer. The path function alone decides where the file lies; the sending function reads the
 * quote, makes the folder, renders, looks up the client's address and mails, in that order. The
 * page is written before the address is looked up, so the PDF stays on disk whatever the mailer
 * does.
 */
#include "orcamentos/email_orcamento.h"

#include "core/email.h"
#include "core/erro.h"
#include "produtos/pedido_compra.h"

#include <QDir>
#include <QFileInfo>

namespace orcamentos {

QString arquivoPdfOrcamento(const QString& pastaAplicacao, const QString& codigo, const QString& nomeCliente) {
    const QString pasta = QDir(pastaAplicacao).filePath(QStringLiteral("PDF"));
    return QDir(pasta).filePath(produtos::nomeArquivoSeguro(codigo + QLatin1Char('-') + nomeCliente) +
                                QStringLiteral(".pdf"));
}

void enviarOrcamentoEmail(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QString& codigo,
                          const QString& nomeCliente, const QString& arquivoComIni, const QString& pastaAplicacao,
                          const FormatoImpressao& f) {
    const DadosImpressao d = lerDadosImpressao(conexao, codigo);
    const QString pdf = arquivoPdfOrcamento(pastaAplicacao, codigo, nomeCliente);
    // Building the path creates nothing on disk, so the folder is made before the PDF is written;
    // mkpath also succeeds when it already exists.
    if (!QDir().mkpath(QFileInfo(pdf).absolutePath()))
        throw core::Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(QFileInfo(pdf).absolutePath()));
    // an empty page is not mailed to a client: without the template nothing is written or sent
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000069.fr3"), platform::SemModelo::Erro);
    platform::gravarPdf(platform::montar(modelo, dadosOrcamentoA4(conexao, ConexaoLocal, d, f, false)), pdf,
                        QStringLiteral("Orçamento ") + codigo);
    // Stays empty when the client has no row or a blank EMAIL, and the mailer is called all the
    // same.
    QString email;
    {
        db::Consulta q(conexao, QStringLiteral("select EMAIL from c000007 where CODIGO = :C"));
        q.param(QStringLiteral("C"), d.orcamento.cabecalho.CODCLIENTE);
        if (q.proxima())
            email = q.texto(QStringLiteral("EMAIL")).trimmed();
    }
    core::enviarArquivoEmailCom(arquivoComIni, core::ContaCom::Orcamento, email, QStringLiteral("Email do Cliente"),
                                pdf);
}

}  // namespace orcamentos
