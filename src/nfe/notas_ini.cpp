#include "nfe/ini_nfe.h"
#include "nfe/formato_ini.h"
#include "nfe/notas.h"

#include <QFile>

namespace nfe {

QString NotaFiscal::GerarNFeIni() { return GerarIniDaNFe(nfe_, Configuracoes().Geral.ModeloDF); }

bool NotaFiscal::LerArqIni(const QString& AIniString) {
    const QString s = ParaPaginaIni(AIniString);
    if (s.contains(u'[') && s.contains(u']') && s.contains(u'='))
        return LerIniTexto(s);
    if (s.isEmpty() || (s.contains(u'<') && s.contains(u'>')) || s.size() >= 255)
        throw EDUVoNFeException(QStringLiteral("String INI informada não é válida."));
    return LerIniArquivo(s);
}

bool NotaFiscal::LerIniTexto(const QString& conteudo) {
    const auto& c = Configuracoes();
    LerIniNaNFe(nfe_, conteudo, {c.Geral.VersaoDF, c.Geral.FormaEmissaoCodigo(), c.WebServices.Ambiente});
    GerarXML();
    return true;
}

bool NotaFiscal::LerIniArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.exists())
        throw EDUVoNFeException(QStringLiteral("Arquivo: %1 não encontrado.").arg(caminho));
    if (!f.open(QIODevice::ReadOnly))
        throw EDUVoNFeException(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, f.errorString()));
    return LerIniTexto(DecodificarArquivoIni(f.readAll()));
}

QString TNotasFiscais::GerarIni() { return Count() == 0 ? QString() : Items(0).GerarNFeIni(); }

// The added note stays in the list when the read fails, filled up to the failure, so the caller can see how far
// it got; the error reaches the caller.
bool TNotasFiscais::LoadFromIni(const QString& AIniString) {
    Add().LerArqIni(AIniString);
    return Count() > 0;
}

}  // namespace nfe
