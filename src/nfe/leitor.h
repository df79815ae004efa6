// The field reader every XML consumer uses: groups by level, fields by kind and attributes, by plain text search.
#pragma once

#include "nfe/gerador.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace nfe {

class TLeitor {
public:
    TLeitor();

    QString Arquivo;
    // The text rCampo, rCampoCNPJCPF and rAtributo search; set by rExtrai, free to assign.
    QString Grupo;

    // Lines joined by CR LF, each line followed by one; raises nfe::Erro when the file cannot be read.
    bool CarregarArquivo(const QString& CaminhoArquivo);
    bool CarregarTexto(const QString& Texto);

    // The item-th (1-based) group TagInicio..TagFim inside the text last found at level nivel-1 (0: the whole
    // document); empty when absent, and a failed search leaves that level's previous text in place.
    QString rExtrai(int nivel, const QString& TagInicio, const QString& TagFim = {}, int item = 1);
    // Text (tcStr, tcEsp), int (tcInt), double (decimals) or DataHora (dates and times). Raises nfe::Erro for the
    // kinds that cannot be read and core::ErroConversao for a date or time that is no date or time.
    QVariant rCampo(TpcnTipoCampo Tipo, const QString& TAG, const QString& TAGparada = {}) const;
    QString rCampoCNPJCPF(const QString& TAGparada = {}) const;
    QString rAtributo(const QString& Atributo, const QString& Tag = {}) const;

    // Level n's text (0 to 10); empty for any other n.
    QString Nivel(int n) const;

    // 1-based position of the last (possibly overlapping) occurrence, 0 when none.
    static int PosLast(const QString& SubStr, const QString& S);

private:
    QStringList FNivel;
};

}  // namespace nfe
