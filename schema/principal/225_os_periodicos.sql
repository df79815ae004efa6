-- The periodic-maintenance schedule's counter goes past nine launches of one
-- piece of equipment, and each launch gets its identifier from a generator.
ALTER TABLE servicos_periodicos ALTER COLUMN STATUS TYPE VARCHAR(10);

CREATE SEQUENCE GEN_SERVICOS_PERIODICOS;

SET TERM ^ ;
-- Rows written before the generator existed keep their identifiers: a number
-- already taken is skipped.
CREATE TRIGGER SERVICOS_PERIODICOS_BI FOR servicos_periodicos ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN
  BEGIN
    NEW.ID = NEXT VALUE FOR GEN_SERVICOS_PERIODICOS;
    WHILE (EXISTS(SELECT 1 FROM servicos_periodicos WHERE ID = NEW.ID)) DO
      NEW.ID = NEXT VALUE FOR GEN_SERVICOS_PERIODICOS;
  END
END^
SET TERM ; ^
