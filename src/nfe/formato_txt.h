// The TXT form of a note: the layouts per version, the recorder that fills the records while the XML is written,
// and the saving of one note's TXT or of a list's.
#pragma once

#include "nfe/gerador.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace nfe {

class TNFeW;

// The layout of "1.10", "2.00", "3.10" or "4.00" (the exact text): one definition per record kind, in upper
// case, each followed by LF CR; the empty text for any other version.
QString ObterLayoutTXT(const QString& versao);

// Attached to a field writer for one run: every group that opens selects the layout's definitions carrying its
// ID, every field fills its place in them, and gtAjustarRegistros leaves the finished text in ArquivoFormatoTXT.
// After a nested group closes, the enclosing group's level applies again; a value only reaches the records of the
// group instance being written, never those left by an earlier item or volume.
class RegistroTXT : public RegistradorTXT {
public:
    explicit RegistroTXT(TGerador& gerador);
    ~RegistroTXT() override;
    RegistroTXT(const RegistroTXT&) = delete;
    RegistroTXT& operator=(const RegistroTXT&) = delete;

    // Loads the version's layout into LayoutArquivoTXT (empty for an unknown version, and then nothing is
    // recorded), empties ArquivoFormatoTXT and attaches itself to the writer until it is destroyed.
    void Carregar(const QString& versao);
    void gtNivel(const QString& ID, bool fechamento) override;
    // A line break in a value becomes ";" and a "|" a blank (with an alert), so no value can shift the fields.
    void gtCampo(const QString& tag, const QString& conteudo) override;
    // Drops the records no field reached, puts the note's Id into the record A and writes ArquivoFormatoTXT:
    // one record per line, each followed by CR LF.
    void gtAjustarRegistros(const QString& Id);

private:
    struct Trecho {
        bool campo = false;
        bool preenchido = false;
        QString texto;  // the field's name in upper case, then its value; or the fixed text
    };
    struct Registro {
        QString nivel;
        QString nome;
        QList<Trecho> trechos;
    };
    struct Grupo {
        QString id;
        qsizetype inicio;  // its first record: a value reaches only the records from here on
    };

    TGerador& gerador_;
    RegistradorTXT* anterior_;
    QList<Registro> layout_;
    QList<Registro> registros_;
    QList<Grupo> grupos_;
};

// Runs the note's writer with the TXT recording on and answers the TXT text; the XML and the alerts stay in the
// writer's field writer, as after GerarXml.
QString GerarTXT(TNFeW& escritor);

// The component's error path: called with "Erro ao salvar." and the failure's text; it raises, or returns when
// the error was marked handled. Without one, EDUVoDFeException is raised with both texts.
using ErroAoSalvar = std::function<void(const QString& mensagem, const QString& causa)>;

// The TXT file beside a note's XML name: its extension becomes ".txt"; a name without a folder goes into the save
// folder.
QString NomeArquivoTXT(const QString& nomeArquivoXML, const QString& pastaSalvar);
// Writes the text in Windows-1252 under a temporary name, renamed at the end, so a failure leaves an earlier file
// as it was; missing folders are created. False only when the error path marked the failure handled.
bool GravarTXT(const QString& texto, const QString& arquivo, const ErroAoSalvar& erro = {});
// One file for the texts of a list's notes: the header "NOTA FISCAL|" and the number of notes written, then each
// note's records followed by an empty line. An empty arquivo means NFe.TXT in the save folder. False, and no file
// written, when no note yields text (an empty list or versions without a layout).
bool GravarTXTDaLista(const QStringList& textos, const QString& arquivo, const QString& pastaSalvar,
                      const ErroAoSalvar& erro = {});

}  // namespace nfe
