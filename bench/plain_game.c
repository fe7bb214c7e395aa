/* The lower bound of a game on pipes: the same game played the simplest way, with
 * printf and scanf straight on stdio. Its texts, rules and endings are the program's,
 * in the form the program writes them to a pipe (UTF-8, a form feed for each clear, a
 * line end before a clear and at the end where the line holds text),
 * so that for the same input both write the same bytes; the runner checks that they
 * do before it times either.
 *
 *   plain_game < INPUT
 *
 * Exit status 0 after the final score, 255 when the input ends first. */

#include <stdio.h>
#include <stdlib.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static short barche = 1, gamberi = 10, soldi = 0, turni = 30;
static short gdentro, gfuori, menu, gcompr, bcompr, bgcompr, gvend, bvend;
static unsigned weather = 1;

/* Results are worked out in int and stored saturated, as the program stores them. */
static short store(long v) { return v > 32767 ? 32767 : v < -32768 ? -32768 : (short)v; }

/* A typed number saturates; something that is not a number keeps the old value and
 * costs the rest of its line; the end of input ends the game. */
static void ask(short *q) {
  long v;
  int got = scanf("%ld", &v);
  if (got == EOF) exit(255);
  if (got == 1) {
    *q = store(v);
    return;
  }
  for (int c = getchar(); c != EOF && c != '\n'; c = getchar()) {
  }
}

static void clear(void) { putchar('\f'); }

static void holdings(void) {
  printf("Adesso hai: \n%d barche\n%d gamberi\n%d £\n%d turni\n", barche, gamberi, soldi, turni);
}

static void stake(void) {
  for (;;) {
    holdings();
    printf("\n \nQuanti gamberi vuoi tenere all'interno? \n");
    ask(&gdentro);
    printf("Quanti gamberi vuoi tenere fuori? \n");
    ask(&gfuori);
    printf("\n \n");
    int total = gdentro + gfuori;
    clear();
    if (total <= gamberi && total >= 0) return;
    printf("Non puoi mettere in gioco più gamberi di quanti ne hai\n\n");
  }
}

static void harvest(void) {
  clear();
  weather = weather * 22695477u + 1u;
  int rnd = (int)((weather >> 16) & 0x7FFF) * 90 / 32768;
  int earned;
  if (rnd % 2 == 1) {
    printf("BEL TEMPO\n");
    earned = 8 * gfuori + 2 * gdentro;
  } else {
    printf("BRUTTO TEMPO \nTi sono morti %d gamberi a causa della tempesta \n", gfuori);
    gamberi = store(gamberi - gfuori);
    earned = 4 * gdentro;
  }
  short guadagno = store(earned);
  printf("Hai guadagnato %d £ \n \n", guadagno);
  soldi = store(soldi + guadagno);
}

static const char no_money[] = "Non hai abbastanza soldi \n \n";

static void market(void) {
  for (;;) {
    holdings();
    printf(
        "MERCATINO DEL PESCATORE\t\t\tCosto\n \n"
        "1. COMPRA GAMBERO\t\t\t5 \n \n"
        "2. COMPRA BARCA\t\t\t\t100 \n \n"
        "3. COMPRA BARCA PIENA\t\t\t150 \n \n"
        "4. VENDI GAMBERO\t\t\t2 \n \n"
        "5. VENDI BARCA\t\t\t\t50 \n \n"
        "6. AVANTI.... \n \n");
    ask(&menu);
    clear();
    printf("SOLDI = %d\nBARCHE = %d \nGAMBERI = %d \n\n", soldi, barche, gamberi);
    if (menu == 1) {
      printf("Quanti gamberi vuoi comprare? \n");
      ask(&gcompr);
      if (gcompr * 5 > soldi) {
        fputs(no_money, stdout);
      } else if (barche * 10 <= gamberi) {
        printf("Non hai abbastanza spazio sulle barche\n");
      } else {
        soldi = store(soldi - gcompr * 5);
        gamberi = store(gamberi + gcompr);
      }
    } else if (menu == 2) {
      printf("Quante barche vuoi comprare? \n \n");
      ask(&bcompr);
      if (bcompr * 100 > soldi) {
        fputs(no_money, stdout);
      } else {
        soldi = store(soldi - bcompr * 100);
        barche = store(barche + bcompr);
      }
    } else if (menu == 3) {
      printf("Quante barche con gamberi vuoi comprare? \n \nNe puoi comprare al massimo %d\n \n",
             soldi / 150);
      ask(&bgcompr);
      if (bgcompr * 150 > soldi) {
        fputs(no_money, stdout);
      } else {
        soldi = store(soldi - bgcompr * 150);
        barche = store(barche + bgcompr);
        gamberi = store(gamberi + bgcompr * 10);
      }
    } else if (menu == 4) {
      printf("Quanti gamberi vuoi vendere? \n \n");
      ask(&gvend);
      if (gvend > gamberi) {
        printf("Non puoi vendere più gamberi di quelli che hai \n \n");
      } else {
        soldi = store(soldi + gvend * 2);
        gamberi = store(gamberi - gvend);
      }
    } else if (menu == 5) {
      printf("Quante barche vuoi vendere? \n \n");
      ask(&bvend);
      if (bvend > barche) {
        printf("Non puoi vendere + barche di quelle che hai \n \n");
      } else if ((barche - 1) * 10 < gamberi) {
        printf("Non puoi vendere delle barche contenenti gamberi\n\n");
      } else {
        soldi = store(soldi + bvend * 50);
        barche = store(barche - bvend);
      }
    } else {
      return;
    }
  }
}

int main(void) {
#ifdef _WIN32
  /* The same bytes as everywhere, as the program writes them: no CR before a line end. */
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  printf(
      "******************************************\n"
      "*Quendarvolisthempramoxuleventribaskoldin*\n"
      "******************************************\n"
      "\n"
      "Hai 30 turni per guadagnare più soldi possibili\n\n"
      "Ricorda:\n\n"
      "Parti con 1 barca che contiene e al massimo può contenere 10 gamberi\n\n"
      "Ogni gambero costa 5£ e ogni barca 100£\n\n"
      "Vendendo un gambero guadagni 2£ e una barca 50£\n\n"
      "Comiciamo!!!!!!\n"
      "\n\n\n\nPremere INVIO per continuare...");
  /* The prompt has no line end: the clear after it, or the end of input, adds one. */
  const int answer = getchar();
  putchar('\n');
  if (answer == EOF) exit(255);
  clear();
  for (; turni >= 0; turni = store(turni - 1)) {
    stake();
    harvest();
    market();
  }
  clear();
  printf("FINITO!!!!! \n \n Il tuo punteggio finale è stato: %d\n",
         store(soldi + 2 * gamberi + 50 * barche));
  return 0;
}
